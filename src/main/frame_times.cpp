/*
 * Turns raw timings into text. profile_overlay() subtracts one snapshot of running totals from a
 * later one and gives the averages per frame between them. FrameTimes collects the times of single
 * frames, added in seconds and kept in milliseconds, and report() sums them up as medians and 95th
 * percentiles.
 */
#include "main/frame_times.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

namespace ragbrawl {

namespace {

// Nearest-rank percentile.
float percentile(std::vector<float> v, double p) {
    std::sort(v.begin(), v.end());
    // For 10 values and p = 0.95 the rank is ceil(9.5) = 10, the largest; for p = 0.5 it is 5, the
    // fifth smallest.
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    // Ranks count from 1, hence the - 1. `v` must not be empty, as the clamp would then have
    // bounds 1 and 0; report() returns early in that case.
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

}  // namespace

std::string profile_overlay(const FrameProfile& now, const FrameProfile& then, double fps) {
    const double frames = static_cast<double>(now.frames - then.frames);
    // No frame between the snapshots gives an empty text instead of a division by zero.
    if (frames <= 0) return {};
    // From seconds over the whole interval to microseconds per frame: 0.032 s over 16 frames is
    // 2000 us.
    auto us = [&](double a, double b) { return (a - b) * 1e6 / frames; };
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << "fps " << fps << "  steps/frame "
      << static_cast<double>(now.fixed_steps - then.fixed_steps) / frames << "\ninput " << us(now.input, then.input)
      << " us   fixed hooks " << us(now.fixed_hooks, then.fixed_hooks) << " us   physics "
      << us(now.physics, then.physics) << " us\ncontacts " << us(now.contacts, then.contacts) << " us   frame hooks "
      << us(now.frame_hooks, then.frame_hooks) << " us   delayed " << us(now.delayed, then.delayed) << " us   render "
      << us(now.render, then.render) << " us";
    return s.str();
}

void FrameTimes::add(double work_s, double draw_s) {
    work_.push_back(static_cast<float>(work_s * 1e3));
    draw_.push_back(static_cast<float>(draw_s * 1e3));
}

void FrameTimes::report(std::ostream& out, const std::string& renderer, int w, int h) const {
    if (work_.empty()) return;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "frame times over " << work_.size() << " frames, renderer " << renderer << ", " << w << "x" << h
        << ":\n  whole frame: median " << percentile(work_, 0.5) << " ms, 95th percentile " << percentile(work_, 0.95)
        << " ms\n  drawing: median " << percentile(draw_, 0.5) << " ms, 95th percentile " << percentile(draw_, 0.95)
        << " ms\n";
}

}  // namespace ragbrawl
