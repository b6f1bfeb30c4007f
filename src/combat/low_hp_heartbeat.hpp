// A heartbeat under the fight while the player's hit points are low: it starts below `below`
// of the full hit points and quickens toward `fast_Period` as they run out; it stops with the
// player's death and while the game is paused. On real time, so slow motion does not drag it.
#pragma once

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/audio.hpp"

namespace ragbrawl {

class Low_HP_Heartbeat : public Component {
public:
    static constexpr const char* kTypeName = "Low_HP_Heartbeat";

    Ref<AudioSource> audio_Source;
    Ref<Stats> player_Stats;
    AudioClip beat_Clip;
    float below = 0.3f;         // fraction of hpFull
    float slow_Period = 1.0f;   // seconds between beats just below it
    float fast_Period = 0.45f;  // seconds between beats near 0 hit points

    template <class V>
    void describe(V& v) {
        v.field("audio_Source", audio_Source);
        v.field("player_Stats", player_Stats);
        v.field("beat_Clip", beat_Clip);
        v.field("below", below);
        v.field("slow_Period", slow_Period);
        v.field("fast_Period", fast_Period);
    }

    void on_frame() override;
    bool validate(std::string& error) const override;

private:
    float until_beat_ = 0;  // real seconds to the next beat while beating
    bool beating_ = false;
};

}  // namespace ragbrawl
