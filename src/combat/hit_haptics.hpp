// Vibration as hit feedback on a phone: a short pulse when the watched figure takes a hit, a
// longer double pulse on a K.O. (that figure's, or a bot's the run's score pays for). The player
// can switch it off in the pause overlay; the choice is a device setting.
#pragma once

#include <cstdint>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class App;

// The device setting of the pause overlay's switch: 1 (the default) vibrates, 0 does not.
inline constexpr const char* kVibrationSetting = "vibration";
bool vibration_on(App& app);
// Saves the switch; false (and a log line) when the device settings refused it.
bool set_vibration_on(App& app, bool on);

class Hit_Haptics : public Component {
public:
    static constexpr const char* kTypeName = "Hit_Haptics";

    Ref<Stats> Stats_;      // the player's figure: its hits and its K.O.
    Ref<Manager> Manager_;  // optional: a rise of the run's score is a bot's K.O.
    std::int32_t hit_ms = 40;
    std::int32_t ko_ms = 120;  // on, half as long off, on again

    template <class V>
    void describe(V& v) {
        v.field("Stats", Stats_);
        v.field("Manager", Manager_);
        v.field("hit_ms", hit_ms);
        v.field("ko_ms", ko_ms);
    }

    bool validate(std::string& error) const override;
    void on_start() override;
    void on_frame() override;

private:
    // Reads what the watched figure and the ledger stand at; none when they are missing.
    void read(float& hp, std::int32_t& score) const;
    void pulse(bool ko);

    float last_hp_ = 0;
    std::int32_t last_score_ = 0;
    float busy_ = 0;  // real seconds a K.O. pattern still runs; hits wait for it
};

}  // namespace ragbrawl
