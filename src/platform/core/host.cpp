#include "platform/core/host.hpp"

namespace ragbrawl {

namespace {
constexpr std::size_t kMaxLogLines = 2000;
}  // namespace

void SceneHost::log(std::string_view line) {
    if (log_lines_.size() >= kMaxLogLines) log_lines_.pop_front();
    log_lines_.emplace_back(line);
    if (log_sink_) log_sink_(line);
}

}  // namespace ragbrawl
