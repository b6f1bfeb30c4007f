// The payoff of a kill: a "K.O.!" banner that pops up with the points the bot paid, then fades.
// It watches the run's score, which a bot's death raises.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class KO_Banner : public Component {
public:
    static constexpr const char* kTypeName = "KO_Banner";
    static constexpr float kShowSeconds = 1.4f;

    Ref<Manager> Manager_;
    Ref<Text> text;      // "K.O.!"
    Ref<Text> sub_Text;  // "+N"
    float font_size = 96;

    template <class V>
    void describe(V& v) {
        v.field("Manager", Manager_);
        v.field("text", text);
        v.field("sub_Text", sub_Text);
        v.field("font_size", font_size);
    }

    void on_frame() override;
    bool showing() const { return age_ < kShowSeconds; }

private:
    bool seen_ = false;
    std::int32_t last_score_ = 0;
    std::int32_t kills_ = 0;
    float age_ = kShowSeconds;  // real seconds since the last kill
};

}  // namespace ragbrawl
