/*
 * Collects a step's contacts and replays them to component hooks once the world is unlocked. The
 * order is clear, step, record, dispatch: begins_ holds Box2D's own contact pointers, so record
 * must read them before anything else can destroy those contacts. Events hold slot ids and copied
 * points instead, and dispatch looks both colliders up again for each side, since an earlier hook
 * may have removed or disabled one.
 */
#include "platform/services/physics_contacts.hpp"

#include <algorithm>

namespace ragbrawl {

ContactRecorder::ContactRecorder() {
    begins_.reserve(256);
    events_.reserve(512);
}

void ContactRecorder::clear() {
    begins_.clear();
    events_.clear();
}

void ContactRecorder::EndContact(b2Contact* c) {
    // A contact that began and ended within one step (or is being destroyed) is dropped.
    auto it = std::find(begins_.begin(), begins_.end(), c);
    if (it != begins_.end()) {
        *it = begins_.back();
        // Filling the gap from the back reorders the remaining begins, which record does not mind.
        begins_.pop_back();
    }
}

// Inline: it runs for every recorded contact, from both loops of record().
inline void ContactRecorder::snapshot(b2Contact* c, bool persist) {
    const Collider2D* a = collider_of(c->GetFixtureA());
    const Collider2D* b = collider_of(c->GetFixtureB());
    if (!a || !b) return;
    // Only contacts that some component on either side listens to are recorded.
    const std::uint32_t want = persist ? kHookContactPersist : (kHookContactBegin | kHookTriggerBegin);
    // Whether this is a trigger is not known yet, so a listener for either kind of begin lets it
    // pass; dispatch checks the exact kind.
    if (((a->object().hook_mask() | b->object().hook_mask()) & want) == 0) return;
    Event e;
    e.a = a->id();
    e.b = b->id();
    e.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    if (persist && e.trigger) return;  // triggers report only their beginning
    e.persist = persist;
    // Box2D computes no manifold for sensors, so a trigger event keeps n at 0.
    if (!e.trigger) {
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        e.n = std::min(c->GetManifold()->pointCount, 2);
        for (int i = 0; i < e.n; ++i) e.pts[i] = from_b2(wm.points[i]);
        e.normal = from_b2(wm.normal);
    }
    events_.push_back(e);
}

void ContactRecorder::record(b2World& world) {
    // Copied before the sort, so begin events follow the list's order and not that of pointer
    // addresses.
    for (b2Contact* c : begins_) snapshot(c, false);
    std::sort(begins_.begin(), begins_.end());
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        // A contact that began in this step is touching too; without this search it would be
        // reported as both a begin and a persist.
        if (std::binary_search(begins_.begin(), begins_.end(), c)) continue;
        snapshot(c, true);
    }
}

void ContactRecorder::dispatch(Scene& scene) {
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];  // a copy: hooks run in between
        for (int side = 0; side < 2; ++side) {
            auto* self = static_cast<Collider2D*>(scene.component_at(side == 0 ? e.a : e.b));
            auto* other = static_cast<Collider2D*>(scene.component_at(side == 0 ? e.b : e.a));
            // Ends the event for both sides: if a hook on side 0 destroys a collider, side 1 is
            // not called.
            if (!self || !other || !self->effective() || !other->effective()) break;
            GameObject& obj = self->object();
            Contact2D contact;
            contact.collider = self;
            contact.other_collider = other;
            contact.other = &other->object();
            contact.point_count = e.n;
            contact.points = {e.pts[0], e.pts[1]};
            // Box2D's normal points from fixture A to fixture B, so B's side gets it reversed.
            contact.normal = side == 0 ? e.normal : -e.normal;
            const std::uint32_t want = e.trigger   ? kHookTriggerBegin
                                       : e.persist ? kHookContactPersist
                                                   : kHookContactBegin;
            if ((obj.hook_mask() & want) == 0) continue;
            // Taking the count first leaves out components that a hook appends; the live size is
            // checked too in case a hook removes some.
            const std::size_t n = obj.component_ids().size();
            for (std::size_t k = 0; k < n && k < obj.component_ids().size(); ++k) {
                Component* c = scene.component_at(obj.component_ids()[k]);
                if (!c || (c->type().hooks & want) == 0) continue;
                if (e.trigger)
                    scene.dispatch_trigger_begin(*c, *other);
                else if (e.persist)
                    scene.dispatch_contact_persist(*c, contact);
                else
                    scene.dispatch_contact_begin(*c, contact);
            }
        }
    }
    events_.clear();
}

}  // namespace ragbrawl
