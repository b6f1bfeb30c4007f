// Contacts of a physics step: Box2D reports begins and ends inside its step, where the world is
// locked, so they are recorded then and dispatched to the components' hooks after the step.
#pragma once

#include <vector>

#include "platform/services/physics_box2d.hpp"

namespace ragbrawl {

class ContactRecorder final : public b2ContactListener {
public:
    ContactRecorder();

    // Before a step: forgets the last step's contacts.
    void clear();
    // After a step: records what the hooks will hear, from contacts that began in the step and
    // touching ones that began earlier. Everything is copied now: hooks may change the world.
    void record(b2World& world);
    // Contact and trigger hooks for what `record` kept, on both colliders' objects.
    void dispatch(Scene& scene);

    void BeginContact(b2Contact* c) override { begins_.push_back(c); }
    void EndContact(b2Contact* c) override;

private:
    struct Event {
        SlotId a, b;
        bool trigger = false;
        bool persist = false;
        int n = 0;
        Vec2 pts[2];
        Vec2 normal;
    };
    void snapshot(b2Contact* c, bool persist);

    std::vector<b2Contact*> begins_;  // contacts that began in the current step
    std::vector<Event> events_;
};

}  // namespace ragbrawl
