#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fintide {

class Engine;
class Object;

// A scene builder creates every object of a scene and sets every field the scene sets.
using SceneBuilder = std::function<void(Engine&)>;
// A template builder creates one object (with its children) at the template's own pose.
using TemplateBuilder = std::function<Object&(Engine&)>;

// A spawn template named in a field; resolved through the engine's template registry.
struct Template {
    std::string name;
    bool valid() const { return !name.empty(); }
};

template <class Builder>
class Registry {
public:
    void add(const std::string& name, Builder builder) { m_entries[name] = std::move(builder); }
    bool has(const std::string& name) const { return m_entries.contains(name); }
    const Builder* find(const std::string& name) const {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, builder] : m_entries) {
            out.push_back(name);
        }
        return out;
    }

private:
    std::map<std::string, Builder> m_entries;
};

using SceneRegistry = Registry<SceneBuilder>;
using TemplateRegistry = Registry<TemplateBuilder>;

}  // namespace fintide
