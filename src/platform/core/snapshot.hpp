// Snapshots of a running scene: every object and component (each copied whole, described fields
// or not), the slot tables with their generations, the hook lists, the pending first-enabled
// hooks, destroys and delayed calls, game time, and what each attached service keeps of its own.
// Restoring goes back to exactly that: objects created since are gone, destroyed ones are back,
// and handles resolve as they did. A snapshot is taken and restored between frames, and keeps
// its buffers, so saving into one again allocates only for what the scene gained since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

// Where a restore put components whose instance at the save was not at hand (it had been
// destroyed and reused, or freed): services that keep raw pointers to components look them up
// here. Most restores move nothing.
class ComponentMoves {
public:
    bool empty() const { return moved_.empty(); }
    // The instance that now stands for the one at `saved`: itself when it did not move.
    Component* find(const Component* saved) const;

private:
    friend class SceneSnapshot;
    std::vector<std::pair<const Component*, Component*>> moved_;  // sorted on the first
};

class SceneSnapshot {
public:
    SceneSnapshot() = default;
    SceneSnapshot(const SceneSnapshot&) = delete;
    SceneSnapshot& operator=(const SceneSnapshot&) = delete;
    SceneSnapshot(SceneSnapshot&&) = default;
    SceneSnapshot& operator=(SceneSnapshot&&) = default;
    ~SceneSnapshot();

    // Between frames only (no hook running, destroys flushed).
    void save(Scene& scene);
    // Puts `scene` back as it was saved; it must be the scene saved (throws std::logic_error
    // otherwise, or when nothing was saved). No hook runs.
    void restore(Scene& scene);
    const Scene* scene() const { return scene_; }
    // Bytes held by the copies: the instances, the objects' strings and lists, the tables and
    // the services' copies. The components' own heap members (their strings and lists) and the
    // allocator's bookkeeping of each block are not counted; a heap count sees them too.
    std::size_t bytes() const;
    // Of those, the services' own (the physics world's pool).
    std::size_t service_bytes() const;

private:
    struct ObjectSlot {
        std::uint32_t gen = 0;
        const GameObject* at = nullptr;  // the live instance when saved; null for a free slot
        std::unique_ptr<GameObject> copy;
    };
    struct ComponentSlot {
        std::uint32_t gen = 0;
        const Component* at = nullptr;
        const ComponentType* type = nullptr;
        std::unique_ptr<Component> copy;
    };
    struct ClassList {
        const ComponentType* type = nullptr;
        std::vector<SlotId> ids;
    };
    void restore_components(Scene& scene);
    std::unique_ptr<Component> copy_of(const ComponentType& type, std::unique_ptr<Component> old);
    void restore_objects(Scene& scene);
    // `to` made a copy of `from`; with `room`, lists that must grow take the room the source's have.
    static void copy_object(const GameObject& from, GameObject& to, bool room);

    Scene* scene_ = nullptr;
    std::vector<ObjectSlot> objects_;
    std::vector<ComponentSlot> components_;
    std::vector<std::uint32_t> free_objects_, free_components_;
    std::vector<SlotId> roots_, order_, frame_order_, fixed_order_, pending_starts_, destroy_queue_, remove_queue_;
    std::vector<ClassList> by_class_;
    std::size_t class_lists_ = 0;
    std::vector<DelayedCall> calls_;
    std::uint64_t call_seq_ = 0, copies_made_ = 0;
    double game_time_ = 0;
    std::size_t live_objects_ = 0;
    std::vector<std::unique_ptr<ServiceState>> services_;
    std::vector<std::unique_ptr<Component>> spare_copies_;
    // Scratch of a restore, kept for the next.
    std::vector<std::unique_ptr<Component>> loose_;
    std::vector<std::unique_ptr<GameObject>> loose_objects_;
    std::vector<const void*> keys_;
    ComponentMoves moves_;
};

}  // namespace ragbrawl
