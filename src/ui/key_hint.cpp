/*
 * Matches the line's own switch to key_hints each frame; without a line, nothing happens.
 */
#include "ui/key_hint.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Key_Hint::on_frame() {
    GameObject* o = line.get();
    if (!o) return;
    const bool on = app_of(*this).key_hints();
    if (o->active_self() != on) o->set_active(on);
}

}  // namespace ragbrawl
