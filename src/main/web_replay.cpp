/*
 * Carries replays between the page's script and the game, and feeds an opened replay's frames to
 * the game loop. Strings from the page arrive as malloc'd buffers that are copied and freed here,
 * while outgoing ones are passed as pointers into the caller's strings. Playback takes the
 * recorded frame lengths in order and throws live input away.
 */
#include "main/web_replay.hpp"

#include <cstdlib>

extern "C" {
// src/main/web_replay.js
int ragbrawl_replay_take(char** bytes, int* size, char** name, char** error);
void ragbrawl_replay_share(const char* bytes, int size);
void ragbrawl_replay_progress(double frame, double frames, int ended);
void ragbrawl_replay_refused(const char* message);
}

namespace ragbrawl {

namespace {
// The explicit length keeps zero bytes inside a replay; free accepts null, so an absent buffer
// becomes an empty string.
std::string take(char* p, std::size_t n) {
    std::string s = p ? std::string(p, n) : std::string();
    std::free(p);  // NOLINT(cppcoreguidelines-no-malloc): the page's copy, made with malloc
    return s;
}
std::string take(char* p) { return take(p, p ? std::char_traits<char>::length(p) : 0); }
}  // namespace

PageReplay page_replay(std::string& bytes, std::string& name, std::string& error) {
    char *b = nullptr, *n = nullptr, *e = nullptr;
    int size = 0;
    const int state = ragbrawl_replay_take(&b, &size, &n, &e);
    bytes = take(b, static_cast<std::size_t>(size));
    name = take(n);
    error = take(e);
    // A state outside 0 to 3, such as 7, reads as None.
    return state >= 0 && state <= 3 ? static_cast<PageReplay>(state) : PageReplay::None;
}

void page_share_replay(const std::string& bytes) {
    ragbrawl_replay_share(bytes.data(), static_cast<int>(bytes.size()));
}

void page_replay_progress(std::uint64_t frame, std::uint64_t frames, bool ended) {
    ragbrawl_replay_progress(static_cast<double>(frame), static_cast<double>(frames), ended ? 1 : 0);
}

void page_replay_refused(const std::string& message) { ragbrawl_replay_refused(message.c_str()); }

bool ReplayPlayback::next(RawInput& raw, double& real_dt) {
    if (ended()) return false;
    dropped_.clear_events();
    input_.pump(dropped_, window_.pointer_space());
    if (dropped_.render_reset) window_.invalidate_caches();
    raw = RawInput{};
    // Must precede the increment, because next_dt reads the frame at next_.
    real_dt = next_dt();
    ++next_;
    return true;
}

}  // namespace ragbrawl
