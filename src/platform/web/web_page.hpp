// The page around the game in the browser: messages the player must see, full screen, links.
#pragma once

#include <string>

namespace ragbrawl {

// The page shows one notice at a time. `Saving` says whether progress is being saved; each one
// replaces the last. `UpdateNeeded` asks the player to update (saved progress is newer than
// this build).
enum class PageMessage { Fatal = 0, Notice = 1, Ended = 2, UpdateNeeded = 3, Saving = 4 };

void page_message(PageMessage kind, const std::string& text);
// The query part of the page address, with its '?'; empty when there is none.
std::string page_query();
// The first frame is on screen: the page hides its loading screen.
void page_first_frame();
// Full screen on or off, where the browser allows it (needs a recent tap or key).
void page_toggle_fullscreen();
// Opens an http(s) link in a new tab.
void page_open_url(const std::string& url);

}  // namespace ragbrawl
