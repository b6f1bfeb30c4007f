/*
 * Passes messages, links and screen requests to the page as C values, and copies the page's query
 * string into a std::string.
 */
#include "platform/web/web_page.hpp"

#include <cstdlib>

extern "C" {
void ragbrawl_page_message(int kind, const char* text);
void ragbrawl_page_query(char** out);
void ragbrawl_page_first_frame();
void ragbrawl_page_toggle_fullscreen();
void ragbrawl_page_open_url(const char* url);
}

namespace ragbrawl {

void page_message(PageMessage kind, const std::string& text) {
    // The enum's numeric values are what the page receives, so renumbering them changes the
    // meaning there.
    ragbrawl_page_message(static_cast<int>(kind), text.c_str());
}

std::string page_query() {
    char* text = nullptr;
    ragbrawl_page_query(&text);
    if (text == nullptr) return {};
    std::string query(text);
    // The buffer belongs to this function once returned, and is freed after the copy.
    std::free(text);
    return query;
}

void page_first_frame() { ragbrawl_page_first_frame(); }
void page_toggle_fullscreen() { ragbrawl_page_toggle_fullscreen(); }
void page_open_url(const std::string& url) { ragbrawl_page_open_url(url.c_str()); }

}  // namespace ragbrawl
