#include "platform/core/snapshot.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ragbrawl {

namespace {
template <class T>
void sort_by_address(std::vector<std::unique_ptr<T>>& pool, std::vector<const void*>& keys) {
    std::sort(pool.begin(), pool.end(),
              [](const auto& a, const auto& b) { return std::less<const T*>{}(a.get(), b.get()); });
    keys.clear();
    for (const auto& p : pool) keys.push_back(p.get());
}

// Where the instance at `at` sits in `pool` (sorted, with `keys` its addresses then), or -1. Taken
// instances leave a null behind, so the keys stay sorted.
template <class T>
std::ptrdiff_t find_at(const std::vector<std::unique_ptr<T>>& pool, const std::vector<const void*>& keys, const T* at) {
    auto it = std::lower_bound(keys.begin(), keys.end(), static_cast<const void*>(at), std::less<const void*>{});
    if (it == keys.end() || *it != at) return -1;
    const std::ptrdiff_t i = it - keys.begin();
    return pool[static_cast<std::size_t>(i)] ? i : -1;
}
// The first save into a snapshot copies lists at their size, so that a snapshot stays small; a
// list that must grow later takes at once the room of its source, which keeps room for what comes
// and goes (hit flashes, free slots), so that saving again then allocates nothing while the source
// stays in its room. Assignment keeps a vector's storage when it fits.
template <class T>
void make_room_like(std::vector<T>& to, const std::vector<T>& from, bool room) {
    if (room && to.capacity() < from.size()) to.reserve(from.capacity());
}
template <class T>
void copy_list(std::vector<T>& to, const std::vector<T>& from, bool room = true) {
    make_room_like(to, from, room);
    to = from;
}
}  // namespace

void SceneSnapshot::copy_object(const GameObject& from, GameObject& to, bool room) {
    make_room_like(to.children_, from.children_, room);
    // A part's hit flashes come and go in its component list, so a copy has its room from the start.
    if (to.components_.capacity() < from.components_.capacity()) to.components_.reserve(from.components_.capacity());
    to = from;
}

Component* ComponentMoves::find(const Component* saved) const {
    auto it = std::lower_bound(moved_.begin(), moved_.end(), saved, [](const auto& m, const Component* c) {
        return std::less<const Component*>{}(m.first, c);
    });
    if (it != moved_.end() && it->first == saved) return it->second;
    return const_cast<Component*>(saved);  // NOLINT(cppcoreguidelines-pro-type-const-cast): it did not move
}

SceneSnapshot::~SceneSnapshot() = default;

// Components come and go in other slots (hit flashes), so a slot's copy may need another class:
// the old copy waits among the spares for a slot of its own class.
std::unique_ptr<Component> SceneSnapshot::copy_of(const ComponentType& type, std::unique_ptr<Component> old) {
    constexpr std::size_t kSpareCopies = 64;
    std::unique_ptr<Component> copy;
    for (auto& spare : spare_copies_)
        if (&spare->type() == &type) {
            copy = std::move(spare);
            spare = std::move(spare_copies_.back());
            spare_copies_.pop_back();
            break;
        }
    if (old && spare_copies_.size() < kSpareCopies) {
        if (spare_copies_.capacity() == 0) spare_copies_.reserve(kSpareCopies);
        spare_copies_.push_back(std::move(old));
    }
    return copy ? std::move(copy) : type.create();
}

void SceneSnapshot::save(Scene& scene) {
    if (!scene.classes_to_prune_.empty() || scene.loading_)
        throw std::logic_error("a scene is saved between frames, not while it loads or removes components");
    const bool room = scene_ == &scene;  // saved into before
    scene_ = &scene;
    objects_.resize(scene.objects_.size());
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const auto& slot = scene.objects_[i];
        ObjectSlot& o = objects_[i];
        o.gen = slot.gen;
        o.at = slot.item.get();
        if (!slot.item) continue;
        if (!o.copy) o.copy = std::make_unique<GameObject>();
        copy_object(*slot.item, *o.copy, room);
    }
    components_.resize(scene.components_.size());
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const auto& slot = scene.components_[i];
        ComponentSlot& c = components_[i];
        c.gen = slot.gen;
        c.at = slot.item.get();
        if (!slot.item) continue;
        const ComponentType& type = slot.item->type();
        if (!c.copy || c.type != &type) c.copy = copy_of(type, std::move(c.copy));
        c.type = &type;
        type.copy_state(*slot.item, *c.copy);
    }
    copy_list(free_objects_, scene.free_objects_, room);
    copy_list(free_components_, scene.free_components_, room);
    copy_list(roots_, scene.roots_, room);
    copy_list(order_, scene.order_, room);
    copy_list(frame_order_, scene.frame_order_, room);
    copy_list(fixed_order_, scene.fixed_order_, room);
    copy_list(pending_starts_, scene.pending_starts_, room);
    copy_list(destroy_queue_, scene.destroy_queue_, room);
    copy_list(remove_queue_, scene.remove_queue_, room);
    class_lists_ = 0;
    for (const auto& [type, entry] : scene.by_class_) {
        if (class_lists_ == by_class_.size()) by_class_.emplace_back();
        by_class_[class_lists_].type = type;
        copy_list(by_class_[class_lists_].ids, entry.live, room);
        ++class_lists_;
    }
    copy_list(calls_, scene.calls_, room);
    call_seq_ = scene.call_seq_;
    copies_made_ = scene.copies_made_;
    game_time_ = scene.game_time_;
    live_objects_ = scene.live_objects_;
    services_.resize(scene.owned_services_.size());
    for (std::size_t i = 0; i < services_.size(); ++i) scene.owned_services_[i]->save_state(services_[i]);
}

void SceneSnapshot::restore(Scene& scene) {
    if (!scene_) throw std::logic_error("restoring a snapshot that holds nothing");
    if (scene_ != &scene) throw std::logic_error("a snapshot is restored into the scene it was taken of");
    restore_components(scene);
    restore_objects(scene);
    copy_list(scene.free_objects_, free_objects_);
    copy_list(scene.free_components_, free_components_);
    copy_list(scene.roots_, roots_);
    copy_list(scene.order_, order_);
    copy_list(scene.frame_order_, frame_order_);
    copy_list(scene.fixed_order_, fixed_order_);
    copy_list(scene.pending_starts_, pending_starts_);
    copy_list(scene.destroy_queue_, destroy_queue_);
    copy_list(scene.remove_queue_, remove_queue_);
    scene.classes_to_prune_.clear();
    // A class's list exists from its first component on, so every saved one is there to fill.
    for (auto& entry : scene.by_class_) entry.second.live.clear();
    for (std::size_t i = 0; i < class_lists_; ++i) copy_list(scene.by_class_[by_class_[i].type].live, by_class_[i].ids);
    copy_list(scene.calls_, calls_);
    scene.call_seq_ = call_seq_;
    scene.copies_made_ = copies_made_;
    scene.game_time_ = game_time_;
    scene.live_objects_ = live_objects_;
    for (std::size_t i = 0; i < services_.size() && i < scene.owned_services_.size(); ++i)
        if (services_[i]) scene.owned_services_[i]->restore_state(*services_[i], moves_);
}

// Each saved component goes back into its own instance where that still exists (in a slot or
// among the spares), so the pointers services keep stay true; only the others are named in the
// moves. What the scene gained since goes to the spares, without any hook.
void SceneSnapshot::restore_components(Scene& scene) {
    // Most instances are still in their slot: they stay; only the others are looked up.
    loose_.clear();
    for (std::size_t i = 0; i < scene.components_.size(); ++i) {
        auto& item = scene.components_[i].item;
        if (!item) continue;
        const bool stays =
            i < components_.size() && components_[i].at == item.get() && &item->type() == components_[i].type;
        if (!stays) loose_.push_back(std::move(item));
    }
    for (auto& entry : scene.by_class_) {
        for (auto& c : entry.second.spares) loose_.push_back(std::move(c));
        entry.second.spares.clear();
    }
    scene.components_.resize(components_.size());
    moves_.moved_.clear();
    bool sorted = false;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const ComponentSlot& saved = components_[i];
        auto& slot = scene.components_[i];
        slot.gen = saved.gen;
        if (!saved.at || slot.item) continue;
        if (!sorted) {
            sort_by_address(loose_, keys_);
            sorted = true;
        }
        // An address freed and reused for another class is not the instance saved.
        const std::ptrdiff_t at = find_at(loose_, keys_, saved.at);
        if (at >= 0 && &loose_[static_cast<std::size_t>(at)]->type() == saved.type)
            slot.item = std::move(loose_[static_cast<std::size_t>(at)]);
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
        const ComponentSlot& saved = components_[i];
        auto& slot = scene.components_[i];
        if (!saved.at) continue;
        if (!slot.item) {
            for (auto& c : loose_)
                if (c && &c->type() == saved.type) {
                    slot.item = std::move(c);
                    break;
                }
            if (!slot.item) slot.item = saved.type->create();
            moves_.moved_.emplace_back(saved.at, slot.item.get());
        }
        saved.type->copy_state(*saved.copy, *slot.item);
    }
    std::sort(moves_.moved_.begin(), moves_.moved_.end(),
              [](const auto& a, const auto& b) { return std::less<const Component*>{}(a.first, b.first); });
    for (auto& c : loose_)
        if (c) scene.by_class_[&c->type()].spares.push_back(std::move(c));
    loose_.clear();
}

void SceneSnapshot::restore_objects(Scene& scene) {
    constexpr std::size_t kKeptObjects = 64;
    for (std::size_t i = 0; i < scene.objects_.size(); ++i) {
        auto& item = scene.objects_[i].item;
        if (item && (i >= objects_.size() || objects_[i].at != item.get())) loose_objects_.push_back(std::move(item));
    }
    std::erase(loose_objects_, nullptr);
    scene.objects_.resize(objects_.size());
    bool sorted = false;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        scene.objects_[i].gen = objects_[i].gen;
        if (!objects_[i].at || scene.objects_[i].item) continue;
        if (!sorted) {
            sort_by_address(loose_objects_, keys_);
            sorted = true;
        }
        const std::ptrdiff_t at = find_at(loose_objects_, keys_, objects_[i].at);
        if (at >= 0) scene.objects_[i].item = std::move(loose_objects_[static_cast<std::size_t>(at)]);
    }
    std::erase(loose_objects_, nullptr);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        const ObjectSlot& saved = objects_[i];
        auto& slot = scene.objects_[i];
        if (!saved.at) continue;
        if (!slot.item) {
            if (!loose_objects_.empty()) {
                slot.item = std::move(loose_objects_.back());
                loose_objects_.pop_back();
            } else {
                slot.item = std::make_unique<GameObject>();
            }
        }
        copy_object(*saved.copy, *slot.item, true);
    }
    // A few are kept for the objects the next restore brings back.
    if (loose_objects_.size() > kKeptObjects) loose_objects_.resize(kKeptObjects);
}

std::size_t SceneSnapshot::bytes() const {
    std::size_t n = sizeof(*this) + objects_.capacity() * sizeof(ObjectSlot) +
                    components_.capacity() * sizeof(ComponentSlot) + calls_.capacity() * sizeof(DelayedCall);
    // A string's own buffer holds short ones.
    const std::size_t inline_chars = std::string().capacity();
    auto heap_chars = [&](const std::string& str) { return str.capacity() > inline_chars ? str.capacity() + 1 : 0; };
    for (const ObjectSlot& o : objects_)
        if (o.copy)
            n += sizeof(GameObject) + heap_chars(o.copy->name()) + heap_chars(o.copy->tag()) +
                 (o.copy->child_ids().capacity() + o.copy->component_ids().capacity()) * sizeof(SlotId);
    for (const ComponentSlot& c : components_)
        if (c.copy) n += c.type->size;
    n += (free_objects_.capacity() + free_components_.capacity()) * sizeof(std::uint32_t);
    for (const std::vector<SlotId>* list :
         {&roots_, &order_, &frame_order_, &fixed_order_, &pending_starts_, &destroy_queue_, &remove_queue_})
        n += list->capacity() * sizeof(SlotId);
    n += by_class_.capacity() * sizeof(ClassList);
    for (std::size_t i = 0; i < class_lists_; ++i) n += by_class_[i].ids.capacity() * sizeof(SlotId);
    return n + service_bytes();
}

std::size_t SceneSnapshot::service_bytes() const {
    std::size_t n = 0;
    for (const auto& s : services_)
        if (s) n += s->bytes();
    return n;
}

}  // namespace ragbrawl
