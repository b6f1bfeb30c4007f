/*
 * Catches on grip 1 and records it in x for Item's release check.
 */
#include "pickups/item_double.hpp"

namespace ragbrawl {

void Item_Double::on_trigger_begin(Collider2D& other) {
    if (!other.object().compare_tag("grab") || Item_->b_lock) return;
    Item_->x = 1;
    Item_->Trigger(other, 1);
}

}  // namespace ragbrawl
