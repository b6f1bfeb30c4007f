#include "platform/core/host.hpp"

#include <algorithm>

namespace ragbrawl {

namespace {
constexpr std::size_t kMaxLogLines = 2000;

// 1999000 -> "1,999,000": the summaries are read by people.
std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    return digits;
}
}  // namespace

void SceneHost::log(std::string_view line) {
    if (const auto seen = recent_index_.find(line); seen != recent_index_.end()) {
        RepeatedLine& r = recent_lines_[seen->second];
        if (r.written >= kLogBurst) {
            ++r.more;
            return;
        }
        ++r.written;
        write_log(line);
        return;
    }
    if (recent_lines_.size() >= kMaxLogKinds) {
        ++unlisted_lines_;
        return;
    }
    recent_index_.emplace(line, recent_lines_.size());
    recent_lines_.push_back({std::string(line), 1, 0});
    write_log(line);
}

void SceneHost::end_log_interval() {
    // A line that flooded this interval stays remembered, so a flood that goes on is summarised
    // once an interval instead of written out again; the others are forgotten.
    std::erase_if(recent_lines_, [](const RepeatedLine& r) { return r.more == 0; });
    recent_index_.clear();
    for (std::size_t i = 0; i < recent_lines_.size(); ++i) {
        RepeatedLine& r = recent_lines_[i];
        write_log("... " + grouped(r.more) + " more: " + r.line);
        r.more = 0;
        recent_index_.emplace(r.line, i);
    }
    if (unlisted_lines_ > 0)
        write_log("... " + grouped(unlisted_lines_) + " more lines of other kinds (past " +
                  std::to_string(kMaxLogKinds) + " kinds in a second)");
    unlisted_lines_ = 0;
}

void SceneHost::write_log(std::string_view line) {
    if (log_lines_.size() >= kMaxLogLines) log_lines_.pop_front();
    log_lines_.emplace_back(line);
    if (log_sink_) log_sink_(line);
}

}  // namespace ragbrawl
