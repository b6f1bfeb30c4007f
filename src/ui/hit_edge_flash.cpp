/*
 * Compares hit points with those of the frame before, turns a loss into a strength, and scales
 * each edge image's alpha by it.
 */
#include "ui/hit_edge_flash.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

bool Hit_Edge_Flash::validate(std::string& error) const {
    if (!(fade_time > 0 && full_at > 0 && weakest >= 0 && weakest <= 1 && std::isfinite(fade_time) &&
          std::isfinite(full_at)))
        error = "Hit_Edge_Flash needs fade_time > 0, full_at > 0 and weakest within 0..1, got " +
                std::to_string(fade_time) + ", " + std::to_string(full_at) + " and " + std::to_string(weakest);
    return error.empty();
}

void Hit_Edge_Flash::on_start() {
    last_hp_ = Stats_->hp;
    alpha_.reserve(edges.size());
    // A missing edge still gets an entry, so both lists keep the same indexes.
    for (const Ref<Image>& e : edges) alpha_.push_back(e.get() ? e->color.a : 0);
    paint();
}

void Hit_Edge_Flash::on_frame() {
    const Stats& s = *Stats_;
    const float lost = last_hp_ - s.hp;
    last_hp_ = s.hp;
    if (s.dead()) {
        strength_ = 0;
    } else if (lost > 0) {
        // With the defaults, losing 6 points gives 0.35 + 0.65 * 6 / 15 = 0.61. The outer max
        // keeps a graze from dimming a stronger flash still fading.
        strength_ = std::max(strength_, std::clamp(weakest + (1 - weakest) * lost / full_at, weakest, 1.0f));
    } else {
        strength_ = std::max(0.0f, strength_ - dt() / fade_time);
    }
    paint();
}

void Hit_Edge_Flash::paint() {
    for (std::size_t i = 0; i < edges.size() && i < alpha_.size(); ++i) {
        Image* img = edges[i].get();
        if (!img) continue;
        img->color.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(alpha_[i]) * strength_));
    }
}

}  // namespace ragbrawl
