#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "service/transport/link.h"

namespace fintide::net {

// Per-peer state looked up for every message a server sends: one flat array probed from the
// id's hashed place (ids come in sequence), instead of a node-based map's pointer chase per
// lookup. Erasing shifts the entries after it back, so no lookup ever walks over tombstones.
// A pointer or reference to a value lasts until the next insertion or erasure.
template <class T>
class PeerMap {
public:
    const T* find(PeerId key) const {
        if (m_size == 0) {
            return nullptr;
        }
        for (std::size_t i = home(key);; i = next(i)) {
            const Slot& s = m_slots[i];
            if (!s.used) {
                return nullptr;
            }
            if (s.key == key) {
                return &s.value;
            }
        }
    }
    T* find(PeerId key) { return const_cast<T*>(std::as_const(*this).find(key)); }
    // The value for `key`, added (value-initialised) when missing.
    T& operator[](PeerId key) {
        if ((m_size + 1) * 2 > m_slots.size()) {
            grow();
        }
        for (std::size_t i = home(key);; i = next(i)) {
            Slot& s = m_slots[i];
            if (!s.used) {
                s.used = true;
                s.key = key;
                ++m_size;
                return s.value;
            }
            if (s.key == key) {
                return s.value;
            }
        }
    }
    bool erase(PeerId key) {
        if (m_size == 0) {
            return false;
        }
        std::size_t hole = home(key);
        for (;; hole = next(hole)) {
            if (!m_slots[hole].used) {
                return false;
            }
            if (m_slots[hole].key == key) {
                break;
            }
        }
        // An entry further on moves into the hole unless the hole lies before its own place.
        for (std::size_t j = next(hole); m_slots[j].used; j = next(j)) {
            const std::size_t own = home(m_slots[j].key);
            if (((j - own) & mask()) >= ((j - hole) & mask())) {
                m_slots[hole] = std::move(m_slots[j]);
                hole = j;
            }
        }
        m_slots[hole] = Slot{};
        --m_size;
        return true;
    }
    std::size_t size() const { return m_size; }

private:
    struct Slot {
        PeerId key = 0;
        bool used = false;
        T value{};
    };
    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t next(std::size_t i) const { return (i + 1) & mask(); }
    // Fibonacci hashing: the top bits of the product spread ids given out in sequence.
    std::size_t home(PeerId key) const {
        return static_cast<std::size_t>((key * 2654435769u) >> m_shift);
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        const std::size_t capacity = old.empty() ? 16 : old.size() * 2;
        m_slots = std::vector<Slot>(capacity);
        m_shift = 32;
        for (std::size_t c = capacity; c > 1; c >>= 1) {
            --m_shift;
        }
        m_size = 0;
        for (Slot& s : old) {
            if (s.used) {
                (*this)[s.key] = std::move(s.value);
            }
        }
    }

    std::vector<Slot> m_slots;  // a power of two long, at most half full
    std::size_t m_size = 0;
    unsigned m_shift = 32;
};

}  // namespace fintide::net
