#pragma once

#include <string>

namespace fintide {

// The device's stored preferences: each key (case-sensitive) holds one int, one float or
// one string. A read of an absent key, or of a key that holds another type, gives 0, 0.0 or
// "". A write replaces the key's value and type and is durable when it returns; a write that
// fails (a full disk) returns false and leaves the key as it was.
class Prefs {
public:
    virtual ~Prefs() = default;

    virtual int get_int(const std::string& key) const = 0;
    virtual float get_float(const std::string& key) const = 0;
    virtual std::string get_string(const std::string& key) const = 0;
    virtual bool has_key(const std::string& key) const = 0;

    virtual bool set_int(const std::string& key, int value) = 0;
    virtual bool set_float(const std::string& key, float value) = 0;
    virtual bool set_string(const std::string& key, const std::string& value) = 0;
};

}  // namespace fintide
