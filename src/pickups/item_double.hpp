// The second grip of a two-grip weapon: catches its item on grip 1, whatever the holder's health.
#pragma once

#include "pickups/item.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

class Item_Double : public Component {
public:
    static constexpr const char* kTypeName = "Item_Double";

    Ref<Item> Item_;

    template <class V>
    void describe(V& v) {
        v.field("Item", Item_);
    }

    void on_trigger_begin(Collider2D& other) override;
};

}  // namespace ragbrawl
