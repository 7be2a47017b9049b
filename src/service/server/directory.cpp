/*
 * Keeps in memory which server holds each room of a version, how many players each server reports
 * there, and how many rooms each server carries. A room's name is claimed first; its holder may
 * then update it, a pending one is adopted, and a release ends it. Public calls hold one mutex
 * throughout, so a check and the change that follows are a single step. Changes to a version's
 * rooms or player counts give it a new revision, and a version with neither is dropped.
 */
#include "service/server/directory.h"

#include <algorithm>

namespace fintide::net {

// Takes no lock itself; callers already hold m_mutex. An unknown server is passed over, and
// add_server counts its rooms when it registers.
void MemoryDirectory::count_room(const std::string& server_id, int delta) {
    if (auto it = m_servers.find(server_id); it != m_servers.end()) {
        it->second.rooms = static_cast<std::uint32_t>(static_cast<int>(it->second.rooms) + delta);
    }
}

bool MemoryDirectory::claim(const std::string& version, DirectoryEntry entry) {
    std::lock_guard lock(m_mutex);
    // A refusal cannot leave an empty version behind: if the name is taken, the version already
    // existed.
    Version& v = m_versions[version];
    if (v.rooms.contains(entry.name)) {
        return false;
    }
    entry.created = ++m_created;
    // Comes before the move below, which may leave server_id empty.
    count_room(entry.server_id, +1);
    v.rooms.emplace(entry.name, std::move(entry));
    // One counter serves all versions, so a version that is forgotten and comes back does not
    // repeat a number: dropped after 7, it may return with 9.
    v.revision = ++m_changes;
    return true;
}

void MemoryDirectory::update(const std::string& version, const DirectoryEntry& entry) {
    std::lock_guard lock(m_mutex);
    auto at = m_versions.find(version);
    if (at == m_versions.end()) {
        return;
    }
    Version& v = at->second;
    auto it = v.rooms.find(entry.name);
    if (it == v.rooms.end() || it->second.server_id != entry.server_id) {
        return;  // only the holder describes its room
    }
    // Kept from the stored entry, whatever the caller sent, so that the room holds its place in
    // list().
    const std::uint64_t created = it->second.created;
    it->second = entry;
    it->second.created = created;
    v.revision = ++m_changes;
}

void MemoryDirectory::release(const std::string& version, const std::string& name) {
    std::lock_guard lock(m_mutex);
    auto at = m_versions.find(version);
    if (at == m_versions.end()) {
        return;
    }
    Version& v = at->second;
    if (auto it = v.rooms.find(name); it != v.rooms.end()) {
        // Has to precede the erase, which destroys the entry that server_id is read from.
        count_room(it->second.server_id, -1);
        v.rooms.erase(it);
        v.revision = ++m_changes;
    }
    forget_if_unused(at);
}

std::size_t MemoryDirectory::versions() const {
    std::lock_guard lock(m_mutex);
    return m_versions.size();
}

// Call it with m_mutex held and as the last step: it may erase the version, leaving the iterator
// and references into it dangling.
void MemoryDirectory::forget_if_unused(std::map<std::string, Version>::iterator it) {
    if (it->second.rooms.empty() && it->second.online.empty()) {
        m_versions.erase(it);
    }
}

// Also finds hidden and pending rooms, which list() leaves out. The result is a copy, so it stays
// usable after the lock is gone.
std::optional<DirectoryEntry> MemoryDirectory::find(const std::string& version,
                                                    const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto v = m_versions.find(version);
    if (v == m_versions.end()) {
        return std::nullopt;
    }
    auto it = v->second.rooms.find(name);
    if (it == v->second.rooms.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<DirectoryEntry> MemoryDirectory::list(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    std::vector<DirectoryEntry> out;
    auto v = m_versions.find(version);
    if (v == m_versions.end()) {
        return out;
    }
    for (const auto& [name, entry] : v->second.rooms) {
        if (entry.visible && !entry.pending) {
            out.push_back(entry);
        }
    }
    std::sort(out.begin(), out.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return a.created < b.created;
    });
    return out;
}

// `count` replaces the server's last figure: 5 and then 3 leaves 3, not 8.
void MemoryDirectory::set_players_online(const std::string& server_id, const std::string& version,
                                         std::uint32_t count) {
    std::lock_guard lock(m_mutex);
    auto at = m_versions.try_emplace(version).first;
    Version& v = at->second;
    auto slot = v.online.find(server_id);
    const std::uint32_t before = slot == v.online.end() ? 0 : slot->second;
    if (before != count) {
        v.revision = ++m_changes;
    }
    // A zero is erased, not stored; otherwise forget_if_unused would not see the version as empty.
    if (count == 0) {
        if (slot != v.online.end()) {
            v.online.erase(slot);
        }
    } else {
        v.online[server_id] = count;
    }
    forget_if_unused(at);
}

std::uint32_t MemoryDirectory::players_online(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    auto v = m_versions.find(version);
    std::uint32_t total = 0;
    if (v != m_versions.end()) {
        for (const auto& [server, n] : v->second.online) {
            total += n;
        }
    }
    return total;
}

// Hidden rooms are counted here, so the number can exceed the length of list().
std::uint32_t MemoryDirectory::room_count(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    auto v = m_versions.find(version);
    if (v == m_versions.end()) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        std::count_if(v->second.rooms.begin(), v->second.rooms.end(),
                      [](const auto& kv) { return !kv.second.pending; }));
}

std::uint64_t MemoryDirectory::revision(const std::string& version) const {
    std::lock_guard lock(m_mutex);
    auto v = m_versions.find(version);
    return v == m_versions.end() ? 0 : v->second.revision;
}

void MemoryDirectory::add_server(const std::string& server_id, ServerAddress address) {
    std::lock_guard lock(m_mutex);
    Held& held = m_servers[server_id];
    held.address = std::move(address);
    // Counted afresh from the entries, because count_room ignored claims made before the server
    // was known, and registering again must not add to the old figure.
    held.rooms = 0;
    for (const auto& [version, v] : m_versions) {
        for (const auto& [name, entry] : v.rooms) {
            held.rooms += entry.server_id == server_id ? 1 : 0;
        }
    }
}

std::optional<ServerAddress> MemoryDirectory::server_address(const std::string& server_id) const {
    std::lock_guard lock(m_mutex);
    auto it = m_servers.find(server_id);
    if (it == m_servers.end()) {
        return std::nullopt;
    }
    return it->second.address;
}

// Moves away from the asking server only for a strictly smaller count. With asking at 2 and others
// at 2 and 1, the 1 wins; with all at 2, asking keeps the room. If no server is registered, asking
// is returned.
std::string MemoryDirectory::place_room(const std::string& asking) const {
    std::lock_guard lock(m_mutex);
    auto best = m_servers.find(asking);
    for (auto it = m_servers.begin(); it != m_servers.end(); ++it) {
        if (best == m_servers.end() || it->second.rooms < best->second.rooms) {
            best = it;
        }
    }
    return best == m_servers.end() ? asking : best->first;
}

// The server's room count stays as it is, since claim already counted the pending room. Once
// pending is clear, a repeated call returns false.
bool MemoryDirectory::adopt(const std::string& version, const std::string& name,
                            const std::string& server_id) {
    std::lock_guard lock(m_mutex);
    auto at = m_versions.find(version);
    if (at == m_versions.end()) {
        return false;
    }
    Version& v = at->second;
    auto it = v.rooms.find(name);
    if (it == v.rooms.end() || !it->second.pending || it->second.server_id != server_id) {
        return false;
    }
    it->second.pending = false;
    v.revision = ++m_changes;
    return true;
}

void MemoryDirectory::release_pending(const std::string& version, const std::string& name) {
    std::lock_guard lock(m_mutex);
    auto at = m_versions.find(version);
    if (at == m_versions.end()) {
        return;
    }
    Version& v = at->second;
    // The pending test keeps this from removing a room that was adopted in the meantime; release()
    // makes no such test.
    if (auto it = v.rooms.find(name); it != v.rooms.end() && it->second.pending) {
        count_room(it->second.server_id, -1);
        v.rooms.erase(it);
        v.revision = ++m_changes;
    }
    forget_if_unused(at);
}

}  // namespace fintide::net
