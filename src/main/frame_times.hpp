// Timing read-outs of a window run: the F3 overlay and --frame-stats.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/app/app.hpp"

namespace ragbrawl {

// The F3 overlay: frame rate and time per phase of the loop between two profile snapshots.
std::string profile_overlay(const FrameProfile& now, const FrameProfile& then, double fps);

// Frame times of a window run, for --frame-stats: the work of each frame (input, simulation,
// drawing and presenting; the pacing wait left out) and the drawing part alone.
class FrameTimes {
public:
    void add(double work_s, double draw_s);
    void report(std::ostream& out, const std::string& renderer, int w, int h) const;

private:
    std::vector<float> work_, draw_;
};

}  // namespace ragbrawl
