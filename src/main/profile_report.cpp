/*
 * Prints each phase's accumulated seconds as total milliseconds and as microseconds per frame,
 * with 0 for the latter when no frame ran: 0.5 s over 100 frames reads 500 ms total and 5000
 * us/frame.
 */
#include "main/profile_report.hpp"

#include <ostream>

namespace ragbrawl {

void print_profile(const FrameProfile& p, std::ostream& out) {
    auto row = [&](const char* name, double s) {
        out << "  " << name << ": " << s * 1e3 << " ms total, "
            << (p.frames ? s * 1e6 / static_cast<double>(p.frames) : 0.0) << " us/frame\n";
    };
    out << "profile over " << p.frames << " frames, " << p.fixed_steps << " fixed steps:\n";
    row("input", p.input);
    row("fixed-step hooks", p.fixed_hooks);
    row("physics step", p.physics);
    // Already counted in the row above, so a sum over the rows must leave it out.
    row("  of which Box2D", p.box2d);
    row("contact dispatch", p.contacts);
    row("frame hooks", p.frame_hooks);
    row("delayed calls", p.delayed);
    row("rendering", p.render);
}

}  // namespace ragbrawl
