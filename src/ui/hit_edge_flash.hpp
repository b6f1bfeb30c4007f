// A red flash along the screen's edges when the player takes a hit, strongest for the hits
// that cost the most, fading in a moment; none once the figure is dead.
#pragma once

#include <vector>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class Hit_Edge_Flash : public Component {
public:
    static constexpr const char* kTypeName = "Hit_Edge_Flash";

    Ref<Stats> Stats_;
    std::vector<Ref<Image>> edges;  // their colours' alpha is the flash's, scaled by each one's own
    float fade_time = 0.45f;        // game seconds from full to gone
    float full_at = 15;             // hit points lost at once for the strongest flash
    float weakest = 0.35f;          // strength of the flash for a graze

    template <class V>
    void describe(V& v) {
        v.field("Stats", Stats_);
        v.field("edges", edges);
        v.field("fade_time", fade_time);
        v.field("full_at", full_at);
        v.field("weakest", weakest);
    }

    bool validate(std::string& error) const override;
    void on_start() override;
    void on_frame() override;

    float strength() const { return strength_; }

private:
    void paint();

    std::vector<std::uint8_t> alpha_;  // each edge's own alpha, at full strength
    float last_hp_ = 0;
    float strength_ = 0;
};

}  // namespace ragbrawl
