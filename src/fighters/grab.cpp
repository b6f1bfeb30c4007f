#include "fighters/grab.hpp"

#include "platform/services/physics.hpp"

namespace ragbrawl {

void Grab::on_fixed_step() {
    // Two steps of grace: loose items may run their step before or after this one.
    if (wanted_ > 0) --wanted_;
    if (Collider2D* trigger = object().get<Collider2D>()) trigger->set_dormant(wanted_ == 0);
}

}  // namespace ragbrawl
