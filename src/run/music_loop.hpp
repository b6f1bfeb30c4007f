// The fight's music: its bars played one after another on real time, round and round, each on
// the beat the last one set (a late frame delays one bar, never the rest). It stands while the
// game is in the background, and sends nothing while the sound switch is off, keeping its place
// so the music comes back on the bar it has reached. The master volume and the switch reach it
// as they reach every clip, through the listener volume. A reload of the scene (the next run)
// goes on where the last one was, through the app's memo of the scene.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/services/audio.hpp"

namespace ragbrawl {

class Music_Loop : public Component {
public:
    static constexpr const char* kTypeName = "Music_Loop";

    Ref<AudioSource> audio_Source;
    AudioClipList bars;  // in playing order
    float bar_Seconds = 1.2f;

    template <class V>
    void describe(V& v) {
        v.field("audio_Source", audio_Source);
        v.field("bars", bars);
        v.field("bar_Seconds", bar_Seconds);
    }

    void on_start() override;
    void on_frame() override;
    bool validate(std::string& error) const override;

private:
    void remember();

    std::size_t next_ = 0;
    double until_bar_ = 0;  // real seconds to the next bar; the first plays at once
};

}  // namespace ragbrawl
