#include "service/server/directory.h"

#include <algorithm>

namespace fintide::net {

bool MemoryDirectory::claim(const std::string& version, DirectoryEntry entry) {
    Version& v = m_versions[version];
    if (v.rooms.contains(entry.name)) {
        return false;
    }
    entry.created = ++m_created;
    v.rooms.emplace(entry.name, std::move(entry));
    ++v.revision;
    return true;
}

void MemoryDirectory::update(const std::string& version, const DirectoryEntry& entry) {
    Version& v = m_versions[version];
    auto it = v.rooms.find(entry.name);
    if (it == v.rooms.end()) {
        return;
    }
    const std::uint64_t created = it->second.created;
    it->second = entry;
    it->second.created = created;
    ++v.revision;
}

void MemoryDirectory::release(const std::string& version, const std::string& name) {
    Version& v = m_versions[version];
    if (v.rooms.erase(name) > 0) {
        ++v.revision;
    }
}

std::optional<DirectoryEntry> MemoryDirectory::find(const std::string& version,
                                                    const std::string& name) const {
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
    std::vector<DirectoryEntry> out;
    auto v = m_versions.find(version);
    if (v == m_versions.end()) {
        return out;
    }
    for (const auto& [name, entry] : v->second.rooms) {
        if (entry.visible) {
            out.push_back(entry);
        }
    }
    std::sort(out.begin(), out.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return a.created < b.created;
    });
    return out;
}

void MemoryDirectory::set_players_online(const std::string& server_id, const std::string& version,
                                         std::uint32_t count) {
    Version& v = m_versions[version];
    auto& slot = v.online[server_id];
    if (slot != count) {
        slot = count;
        ++v.revision;
    }
}

std::uint32_t MemoryDirectory::players_online(const std::string& version) const {
    auto v = m_versions.find(version);
    std::uint32_t total = 0;
    if (v != m_versions.end()) {
        for (const auto& [server, n] : v->second.online) {
            total += n;
        }
    }
    return total;
}

std::uint32_t MemoryDirectory::room_count(const std::string& version) const {
    auto v = m_versions.find(version);
    return v == m_versions.end() ? 0 : static_cast<std::uint32_t>(v->second.rooms.size());
}

std::uint64_t MemoryDirectory::revision(const std::string& version) const {
    auto v = m_versions.find(version);
    return v == m_versions.end() ? 0 : v->second.revision;
}

}  // namespace fintide::net
