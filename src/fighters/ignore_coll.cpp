#include "fighters/ignore_coll.hpp"

#include <stdexcept>
#include <string>

namespace ragbrawl {

void Ignore_Coll::on_create() {
    std::vector<Collider2D*> found;
    object().get_in_children(found, /*include_inactive=*/false);
    ignore_Objs.clear();
    for (Collider2D* c : found) ignore_Objs.emplace_back(c);
}

void Ignore_Coll::on_start() { Ignore_Row(); }

bool Ignore_Coll::validate(std::string& error) const {
    if (numb >= 0) return true;
    error = "Ignore_Coll.numb must be 0 or more, got " + std::to_string(numb);
    return false;
}

Collider2D& Ignore_Coll::first_collider(std::size_t entry) const {
    return ignore_Objs[entry]->object().require<Collider2D>();
}

// Row by row from `numb`: each row pairs its collider with every entry, itself included, so every
// pair is requested twice (once per order). Rows run one after another here instead of one nested
// call per row; the pairs made are the same and a big rig cannot exhaust the stack.
void Ignore_Coll::Ignore_Row() {
    if (numb < 0)
        throw std::invalid_argument("Ignore_Coll.numb is negative (" + std::to_string(numb) + ") on '" +
                                    object().path() + "'");
    const std::size_t n = ignore_Objs.size();
    PhysicsWorld& physics = physics_of(scene());
    // Pairing from the first row ignores every pair: one collision group says the same, and the
    // contact filter answers it before anything else.
    if (numb == 0 && n > 1) {
        const std::int16_t group = physics.new_group();
        for (std::size_t c = 0; c < n; ++c) first_collider(c).set_group(group);
    }
    while (static_cast<std::size_t>(numb) < n) {
        const std::size_t row = static_cast<std::size_t>(numb);
        for (std::size_t c = 0; c < n; ++c) physics.ignore_collision(first_collider(row), first_collider(c), true);
        if (row + 1 >= n) break;  // the last row leaves numb at n - 1
        ++numb;
    }
}

void Ignore_Coll::Coll_Off_Timer() { invoke(&Ignore_Coll::Coll_Off, 3.0f); }

void Ignore_Coll::Coll_Off() {
    for (std::size_t i = 0; i < ignore_Objs.size(); ++i) first_collider(i).set_enabled(false);
}

void Ignore_Coll::Grabs_False() {
    for (const ObjRef& g : grab_Objs) g->set_active(false);
}

}  // namespace ragbrawl
