/*
 * Destroys its object once tran's height drops below -30.
 */
#include "opponents/block.hpp"

namespace ragbrawl {

namespace {
constexpr float kFallOutHeight = -30;
}

void Block::on_frame() {
    if (tran->position().y < kFallOutHeight) scene().destroy(object());
}

}  // namespace ragbrawl
