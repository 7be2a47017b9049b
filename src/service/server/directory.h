#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "values/value.h"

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
    // Placed on `server_id` by another server, its creator on the way there: the name is
    // taken, the room not listed, counted or joinable until that server adopts it.
    bool pending = false;
};

// Where clients reach a server: a redirect sends them there.
struct ServerAddress {
    std::string host;  // empty: the host the client already reaches us on
    std::uint16_t port = 0;
    std::uint16_t web_port = 0;  // its WebSocket clients' port; 0: it takes none
};

// Rooms live on one server each; the list, the counts and "which server holds it" sit behind
// this interface so that room logic never assumes it is the only server. The in-memory one
// serves the shards of one process (each shard a server on its own thread); a shared store
// can serve several machines. Implementations are safe to call from several threads.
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

    // Servers new rooms may be placed on. With none registered every server keeps its own.
    virtual void add_server(const std::string& server_id, ServerAddress address) = 0;
    virtual std::optional<ServerAddress> server_address(const std::string& server_id) const = 0;
    // The server a new room should live on: the registered one holding the fewest rooms
    // (pending ones included, so a burst of creates spreads), `asking` on a tie or when it
    // is the only choice.
    virtual std::string place_room(const std::string& asking) const = 0;
    // Turns a pending entry placed on `server_id` into a live one; false when there is none.
    virtual bool adopt(const std::string& version, const std::string& name,
                       const std::string& server_id) = 0;
    // Frees a name still pending (its creator never came); a live room is left alone.
    virtual void release_pending(const std::string& version, const std::string& name) = 0;
    // Why new rooms and lobby lists are refused right now (the shared store is out of
    // reach); empty while they are not. Rooms in play go on either way.
    virtual std::string unavailable() const { return {}; }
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
    void add_server(const std::string& server_id, ServerAddress address) override;
    std::optional<ServerAddress> server_address(const std::string& server_id) const override;
    std::string place_room(const std::string& asking) const override;
    bool adopt(const std::string& version, const std::string& name,
               const std::string& server_id) override;
    void release_pending(const std::string& version, const std::string& name) override;
    // Game versions with a room or someone online; for tests and tools.
    std::size_t versions() const;

private:
    struct Version {
        std::map<std::string, DirectoryEntry> rooms;
        std::map<std::string, std::uint32_t> online;  // by server id
        std::uint64_t revision = 0;  // from m_changes: never repeats, even for a version
                                     // forgotten and seen again
    };
    struct Held {
        ServerAddress address;
        std::uint32_t rooms = 0;  // of every version, pending included
    };
    void count_room(const std::string& server_id, int delta);
    // A version with no rooms and nobody online is forgotten: versions are the clients' choice.
    void forget_if_unused(std::map<std::string, Version>::iterator it);

    // One lock for everything: the shards touch the directory on joins, leaves and property
    // changes, never per stream or call.
    mutable std::mutex m_mutex;
    std::map<std::string, Version> m_versions;
    std::map<std::string, Held> m_servers;
    std::uint64_t m_created = 0;
    std::uint64_t m_changes = 0;
};

}  // namespace fintide::net
