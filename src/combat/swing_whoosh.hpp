// The rush of air when a figure gets going fast: a whoosh each time the body's Manhattan speed
// rises past `speed_On`, louder the faster, then quiet until it has slowed below `speed_Off` and
// `gap` real seconds have passed, so a long flight or a wobble at the threshold is one whoosh.
#pragma once

#include <string>

#include "platform/core/runtime.hpp"
#include "platform/services/audio.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

class Swing_Whoosh : public Component {
public:
    static constexpr const char* kTypeName = "Swing_Whoosh";

    Ref<RigidBody2D> rigi;
    Ref<AudioSource> audio_Source;
    AudioClip whoosh_Clip;
    float speed_On = 24;
    float speed_Off = 14;
    float speed_Full = 45;  // at and above it the whoosh sounds at `volume_Full`
    float volume_Full = 0.6f;
    float gap = 0.5f;

    template <class V>
    void describe(V& v) {
        v.field("rigi", rigi);
        v.field("audio_Source", audio_Source);
        v.field("whoosh_Clip", whoosh_Clip);
        v.field("speed_On", speed_On);
        v.field("speed_Off", speed_Off);
        v.field("speed_Full", speed_Full);
        v.field("volume_Full", volume_Full);
        v.field("gap", gap);
    }

    void on_frame() override;
    bool validate(std::string& error) const override;

private:
    bool armed_ = true;
    float since_ = 1e9f;  // real seconds since the last whoosh
};

}  // namespace ragbrawl
