// Figure root set-up: keeps a figure's own colliders from touching each other, and switches them
// (and the grab points) off once the figure has died.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

class Ignore_Coll : public Component {
public:
    static constexpr const char* kTypeName = "Ignore_Coll";

    std::vector<ObjRef> grab_Objs;             // entry i is the grab point whose Grab has i = i
    std::int32_t numb = 0;                     // first row to pair, then the row in progress
    std::vector<Ref<Collider2D>> ignore_Objs;  // collected at creation

    template <class V>
    void describe(V& v) {
        v.field("grab_Objs", grab_Objs);
        v.field("numb", numb);
        v.field("ignore_Objs", ignore_Objs);
        v.step("Coll_Off_Timer", &Ignore_Coll::Coll_Off_Timer);
        v.step("Grabs_False", &Ignore_Coll::Grabs_False);
        v.step("Coll_Off", &Ignore_Coll::Coll_Off);
    }

    void on_create() override;
    void on_start() override;
    bool validate(std::string& error) const override;

    // Switches every collected collider off 3 s of game time later.
    void Coll_Off_Timer();
    // Deactivates every grab point at once.
    void Grabs_False();

private:
    void Coll_Off();
    void Ignore_Row();
    // The collider an entry stands for: the first collider on the entry's object.
    Collider2D& first_collider(std::size_t entry) const;
};

}  // namespace ragbrawl
