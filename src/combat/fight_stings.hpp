// Short musical stings for the moments that end something: a K.O. when any other figure dies,
// the game-over sting when the player does. They play on their own source, over the death
// sound each figure makes, and draw nothing from the game's random generator.
#pragma once

#include "combat/figure_deaths.hpp"
#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/audio.hpp"

namespace ragbrawl {

class Fight_Stings : public Component {
public:
    static constexpr const char* kTypeName = "Fight_Stings";

    Ref<AudioSource> audio_Source;
    Ref<Stats> player_Stats;
    AudioClip ko_Sting;
    AudioClip game_Over_Sting;

    template <class V>
    void describe(V& v) {
        v.field("audio_Source", audio_Source);
        v.field("player_Stats", player_Stats);
        v.field("ko_Sting", ko_Sting);
        v.field("game_Over_Sting", game_Over_Sting);
    }

    void on_frame() override;

private:
    FigureDeaths deaths_;
};

}  // namespace ragbrawl
