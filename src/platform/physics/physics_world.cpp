#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/vec_math.h"

namespace fintide {

namespace {

// Orders pairs by first serial, then second: (1, 9) comes before (2, 3). find_pairs sorts with it
// and physics_step merges with it, so both must keep the same order.
bool contact_less(std::uint64_t a1, std::uint64_t b1, std::uint64_t a2, std::uint64_t b2) {
    return a1 != a2 ? a1 < a2 : b1 < b2;
}

}  // namespace

// ---- registration ------------------------------------------------------------------------

void PhysicsWorld::component_added(Component& component) {
    auto* collider = dynamic_cast<Collider*>(&component);
    if (!collider) {
        return;
    }
    m_engine = &component.engine();
    const Entry entry{collider, m_next_serial++};
    m_known[collider] = {entry.serial, m_colliders.size()};
    m_colliders.push_back(entry);
    // Terrain stays out of the grid and is walked separately by the queries that want it. Other
    // colliders wait in m_unindexed so a query made before the next build still sees them.
    if (collider->shape() == ColliderShape::terrain) {
        m_terrains.push_back(entry);
    } else {
        m_unindexed.push_back(entry);
    }
}

// Blanks the slots of the object's colliders instead of erasing them, so the slots m_known holds
// for other colliders stay correct until compact() runs. m_items and m_unindexed keep stale
// pointers, which alive() filters out later.
void PhysicsWorld::object_destroyed(Object& object) {
    std::vector<std::uint64_t> dead;
    for (const auto& component : object.components()) {
        auto it = m_known.find(component.get());
        if (it == m_known.end()) {
            continue;
        }
        dead.push_back(it->second.serial);
        m_colliders[it->second.slot].collider = nullptr;
        ++m_holes;
        m_known.erase(it);
    }
    if (dead.empty()) {
        return;
    }
    const auto is_dead = [&](std::uint64_t serial) {
        return std::find(dead.begin(), dead.end(), serial) != dead.end();
    };
    std::erase_if(m_terrains, [&](const Entry& e) { return is_dead(e.serial); });
    // Keys are serials, so a stale one could never match a new collider; they go anyway so
    // contact_count() and the next step see only live pairs.
    std::erase_if(m_contacts, [&](const Contact& c) { return is_dead(c.a) || is_dead(c.b); });
}

// Uses the pointer as a plain key and never dereferences it, so it may point to freed memory. The
// serial settles address reuse: if serial 4 was freed and serial 9 now sits at the same address,
// alive(c, 4) is false.
bool PhysicsWorld::alive(const Collider* c, std::uint64_t serial) const {
    auto it = m_known.find(c);
    return it != m_known.end() && it->second.serial == serial;
}

void PhysicsWorld::compact() {
    // Holes are cheap to skip; squeeze them out only once they are half the list.
    if (m_holes == 0 || m_holes * 2 < m_colliders.size()) {
        return;
    }
    std::erase_if(m_colliders, [](const Entry& e) { return e.collider == nullptr; });
    // The erase keeps creation order but shifts entries down, so the recorded slots have to be
    // rewritten, or object_destroyed would blank the wrong entry.
    for (std::size_t i = 0; i < m_colliders.size(); ++i) {
        m_known[m_colliders[i].collider].slot = i;
    }
    m_holes = 0;
}

// ---- broad phase -------------------------------------------------------------------------

std::uint64_t PhysicsWorld::stamp() const {
    // Frame in the high half, step count in the low half: frame 3 after step 7 gives 3 * 2^32 + 7.
    // A change in either makes the grid stale.
    const std::uint64_t frame = m_engine ? m_engine->time().frame : 0;
    return (frame << 32) ^ (m_steps & 0xffffffffu);
}

void PhysicsWorld::rebuild_grid() const {
    m_items.clear();
    for (const Entry& e : m_colliders) {
        if (!e.collider || e.collider->shape() == ColliderShape::terrain) {
            continue;
        }
        // Every collider goes in, enabled or not: a query later in the frame re-checks it.
        m_items.push_back({e.collider, &e.collider->object(), e.serial,
                           e.collider->is_active_and_enabled(), e.collider->is_trigger});
        // Pushed in step with m_items, so grid item i is m_items[i]. No clear is needed first
        // because build() hands the vector back empty.
        m_item_bounds.push_back(e.collider->bounds());
    }
    m_grid.build(cell_size, m_item_bounds);
    m_unindexed.clear();
    m_grid_stamp = stamp();
}

void PhysicsWorld::ensure_grid() const {
    if (m_grid_stamp != stamp()) {
        rebuild_grid();
    }
}

// Hands fn the filed items near the query, then the large ones, then those attached since the
// build. Some may have been destroyed meanwhile, so fn must check alive() first. The order is not
// creation order, so callers sort.
template <class Fn>
void PhysicsWorld::for_each_candidate(const Bounds& query, Fn&& fn) const {
    ensure_grid();
    const Bounds padded = query.expanded(query_slack);
    m_grid.for_each_overlap(padded,
                            [&](std::uint32_t i) { fn(m_items[i].collider, m_items[i].serial); });
    for (std::uint32_t i : m_grid.large()) {
        if (m_grid.bounds(i).overlaps(padded)) {
            fn(m_items[i].collider, m_items[i].serial);
        }
    }
    for (const Entry& e : m_unindexed) {
        fn(e.collider, e.serial);
    }
}

// Needs a grid built in the same step, since it dereferences colliders without an alive() check.
// Pairs without a trigger are never tested.
void PhysicsWorld::find_pairs(std::vector<Contact>& out) {
    m_shape_tests = 0;
    const auto report = [&](std::uint32_t i, std::uint32_t j) {
        const Item& t = m_items[i];
        const Item& e = m_items[j];
        if (!e.live || e.object == t.object) {
            return;
        }
        ++m_shape_tests;
        if (!colliders_overlap(*t.collider, *e.collider)) {
            return;
        }
        if (t.serial < e.serial) {
            out.push_back({t.serial, e.serial, t.collider, e.collider});
        } else {
            out.push_back({e.serial, t.serial, e.collider, t.collider});
        }
    };
    // Each pair is reported once: by its only trigger, or for two triggers by the large one
    // (it walks everything), else by the one made first.
    const auto trigger = [&](std::uint32_t j) { return m_items[j].trigger; };
    for (std::uint32_t i = 0; i < m_items.size(); ++i) {
        const Item& t = m_items[i];
        if (!t.live || !t.trigger) {
            continue;
        }
        const Bounds& tb = m_grid.bounds(i);
        if (!m_grid.is_large(i)) {
            m_grid.for_each_overlap(tb, [&](std::uint32_t j) {
                // With filed triggers 3 and 5, trigger 3 reports the pair and trigger 5 skips it
                // because 3 < 5.
                if (j != i && !(trigger(j) && m_items[j].serial < t.serial)) {
                    report(i, j);
                }
            });
            // for_each_overlap leaves out large items, so they are checked here. A large trigger
            // is skipped because its own walk below reports the pair.
            for (std::uint32_t j : m_grid.large()) {
                if (!trigger(j) && m_grid.bounds(j).overlaps(tb)) {
                    report(i, j);
                }
            }
            continue;
        }
        for (std::uint32_t j = 0; j < m_items.size(); ++j) {
            if (j == i || !m_grid.bounds(j).overlaps(tb)) {
                continue;
            }
            // Two large triggers would each find the other, so the later one yields.
            if (trigger(j) && m_grid.is_large(j) && m_items[j].serial < t.serial) {
                continue;
            }
            report(i, j);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Contact& x, const Contact& y) { return contact_less(x.a, x.b, y.a, y.b); });
}

// ---- contacts ----------------------------------------------------------------------------

void PhysicsWorld::physics_step(Engine& engine) {
    m_engine = &engine;
    // Counted before the rebuild so the grid carries this step's stamp; otherwise the first query
    // afterwards would build it again.
    ++m_steps;
    compact();
    rebuild_grid();
    std::vector<Contact> found;
    find_pairs(found);

    std::vector<std::pair<Contact, Event>> events;
    events.reserve(found.size() + m_contacts.size());
    std::size_t i = 0;
    std::size_t j = 0;
    // Merges two lists sorted by (a, b). Old {(1,2), (1,4)} against found {(1,4), (2,3)} gives
    // exit for (1,2), stay for (1,4) and enter for (2,3).
    while (i < m_contacts.size() || j < found.size()) {
        if (j == found.size() ||
            (i < m_contacts.size() &&
             contact_less(m_contacts[i].a, m_contacts[i].b, found[j].a, found[j].b))) {
            // Ended. Only a parting of two colliders that are still on gets an exit.
            const Contact& c = m_contacts[i++];
            if (alive(c.ca, c.a) && alive(c.cb, c.b) && c.ca->is_active_and_enabled() &&
                c.cb->is_active_and_enabled()) {
                events.emplace_back(c, Event::exit);
            }
        } else if (i == m_contacts.size() ||
                   contact_less(found[j].a, found[j].b, m_contacts[i].a, m_contacts[i].b)) {
            events.emplace_back(found[j++], Event::enter);
        } else {
            events.emplace_back(found[j++], Event::stay);
            ++i;
        }
    }
    // The new contact list is in place before any callback, so callbacks that destroy
    // objects (and reach object_destroyed) edit the list we keep, not one being walked.
    m_contacts = std::move(found);

    std::vector<Contact> dropped;
    // Events hold copies of the contacts, so edits to m_contacts made by callbacks leave this loop
    // intact.
    for (const auto& [contact, event] : events) {
        dispatch(engine, contact, event, dropped);
    }
    if (!dropped.empty()) {
        std::erase_if(m_contacts, [&](const Contact& c) {
            return std::any_of(dropped.begin(), dropped.end(),
                               [&](const Contact& d) { return d.a == c.a && d.b == c.b; });
        });
    }
}

// Calls the hook on the behaviours of the lower-serial collider's object first, then on the
// other's. Contacts are per collider pair, so an object with two colliders in one trigger gets a
// call for each.
void PhysicsWorld::dispatch(Engine& engine, const Contact& contact, Event event,
                            std::vector<Contact>& dropped) {
    void (Behaviour::*hook)(Collider&) = &Behaviour::on_trigger_enter;
    const char* step = "on_trigger_enter";
    if (event == Event::stay) {
        hook = &Behaviour::on_trigger_stay;
        step = "on_trigger_stay";
    } else if (event == Event::exit) {
        hook = &Behaviour::on_trigger_exit;
        step = "on_trigger_exit";
    }
    // Any callback may destroy, disable or deactivate either side, or free objects outright
    // through an immediate scene load: check both colliders again before every call, by
    // serial first so a freed one is never touched.
    const auto still_on = [&] {
        return alive(contact.ca, contact.a) && alive(contact.cb, contact.b) &&
               contact.ca->is_active_and_enabled() && contact.cb->is_active_and_enabled();
    };
    for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? contact.ca : contact.cb;
        Collider* other = side == 0 ? contact.cb : contact.ca;
        // Index loop: a callback may add components to this object.
        for (std::size_t k = 0;; ++k) {
            if (!still_on()) {
                if (event != Event::exit) {
                    dropped.push_back(contact);  // it ends silently; a new overlap enters anew
                }
                return;
            }
            // Fetched again on each pass, since a callback that adds components may have
            // reallocated the list.
            const auto& components = self->object().components();
            if (k >= components.size()) {
                break;
            }
            auto* b = dynamic_cast<Behaviour*>(components[k].get());
            if (!b || !b->created() || !b->started() || !b->is_active_and_enabled()) {
                continue;
            }
            engine.guarded(*b, step, [&] { (b->*hook)(*other); });
        }
    }
}

// ---- queries -----------------------------------------------------------------------------

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 center, float radius) const {
    std::vector<std::pair<std::uint64_t, Collider*>> found;
    // A negative radius must be refused because the test below squares it: -2 would act like 2.
    // Zero is accepted.
    if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) {
        return {};
    }
    const auto test = [&](Collider* c, std::uint64_t serial) {
        if (!alive(c, serial) || !c->is_active_and_enabled()) {
            return;
        }
        const Vec3 d = c->closest_point(center) - center;
        if (glm::dot(d, d) <= radius * radius) {
            found.emplace_back(serial, c);
        }
    };
    for_each_candidate(Bounds{center - Vec3(radius), center + Vec3(radius)}, test);
    for (const Entry& e : m_terrains) {
        test(e.collider, e.serial);
    }
    // Serials are unique, so this yields creation order and the pointers never decide a
    // comparison.
    std::sort(found.begin(), found.end());
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (const auto& f : found) {
        out.push_back(f.second);
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::solids_in(const Bounds& bounds) const {
    std::vector<std::pair<std::uint64_t, Collider*>> found;
    // The grid only narrows the search using padded, possibly older bounds; the trigger flag,
    // enabled state and bounds are read afresh.
    for_each_candidate(bounds, [&](Collider* c, std::uint64_t serial) {
        if (alive(c, serial) && !c->is_trigger && c->is_active_and_enabled() &&
            c->bounds().overlaps(bounds)) {
            found.emplace_back(serial, c);
        }
    });
    std::sort(found.begin(), found.end());
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (const auto& f : found) {
        out.push_back(f.second);
    }
    return out;
}

bool PhysicsWorld::ground_height(float x, float z, float& height) const {
    bool any = false;
    for (const Entry& e : m_terrains) {
        // The cast relies on component_added filing only colliders whose shape() is terrain. No
        // alive() check is needed because object_destroyed removes the entries.
        auto* terrain = static_cast<TerrainCollider*>(e.collider);
        if (!terrain->is_active_and_enabled() || !terrain->contains_xz(x, z)) {
            continue;
        }
        const float h = terrain->height_at(x, z);
        // height is read only after a first hit has set it, so its incoming value does not matter;
        // with no hit it is left unchanged.
        if (!any || h > height) {
            height = h;
            any = true;
        }
    }
    return any;
}

}  // namespace fintide
