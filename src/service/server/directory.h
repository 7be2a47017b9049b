#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace fintide::net {

// The lobby's view of every room of one game version: one entry per room, wherever it is held.
struct DirectoryEntry {
    std::string name;
    ValueTable lobby_properties;
    std::uint16_t players = 0;  // active players
    std::uint8_t max_players = 0;
    bool open = true;
    bool visible = true;
    std::string server_id;      // which server holds the room
    std::uint64_t created = 0;  // creation order, for "join random" fill order
};

// Rooms live on one server each; the list, the counts and "which server holds it" sit behind
// this interface so that room logic never assumes it is the only server. The in-memory one
// serves a single server; a shared store can serve several.
class Directory {
public:
    virtual ~Directory() = default;
    // Claims `entry.name` for a new room; false when a room of that name exists anywhere.
    virtual bool claim(const std::string& version, DirectoryEntry entry) = 0;
    virtual void update(const std::string& version, const DirectoryEntry& entry) = 0;
    virtual void release(const std::string& version, const std::string& name) = 0;
    virtual std::optional<DirectoryEntry> find(const std::string& version,
                                               const std::string& name) const = 0;
    // Visible rooms, oldest first.
    virtual std::vector<DirectoryEntry> list(const std::string& version) const = 0;
    virtual void set_players_online(const std::string& server_id, const std::string& version,
                                    std::uint32_t count) = 0;
    virtual std::uint32_t players_online(const std::string& version) const = 0;
    virtual std::uint32_t room_count(const std::string& version) const = 0;
    // Changes whenever the list or the counts of `version` change.
    virtual std::uint64_t revision(const std::string& version) const = 0;
};

class MemoryDirectory final : public Directory {
public:
    bool claim(const std::string& version, DirectoryEntry entry) override;
    void update(const std::string& version, const DirectoryEntry& entry) override;
    void release(const std::string& version, const std::string& name) override;
    std::optional<DirectoryEntry> find(const std::string& version,
                                       const std::string& name) const override;
    std::vector<DirectoryEntry> list(const std::string& version) const override;
    void set_players_online(const std::string& server_id, const std::string& version,
                            std::uint32_t count) override;
    std::uint32_t players_online(const std::string& version) const override;
    std::uint32_t room_count(const std::string& version) const override;
    std::uint64_t revision(const std::string& version) const override;

private:
    struct Version {
        std::map<std::string, DirectoryEntry> rooms;
        std::map<std::string, std::uint32_t> online;  // by server id
        std::uint64_t revision = 0;
    };
    std::map<std::string, Version> m_versions;
    std::uint64_t m_created = 0;
};

}  // namespace fintide::net
