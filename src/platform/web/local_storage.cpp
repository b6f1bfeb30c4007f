/*
 * Wraps the page's C-style storage calls, turning their return codes and heap strings into bool
 * results and std::string. Keys and values cross as C strings, so anything after an embedded zero
 * byte is lost.
 */
#include "platform/web/local_storage.hpp"

#include <cstdlib>

extern "C" {
int ragbrawl_storage_get(const char* key, char** value, char** error);
int ragbrawl_storage_set(const char* key, const char* value, char** error);
void ragbrawl_storage_remove(const char* key);
}

namespace ragbrawl {

namespace {

// Takes ownership of a string the page's JavaScript allocated.
std::string adopt(char* text) {
    // Callers pass null only for a missing error text, which is read as the page having failed to
    // allocate it.
    if (text == nullptr) return "out of memory";
    std::string s(text);
    std::free(text);
    return s;
}

}  // namespace

bool LocalStorageArea::get(const std::string& key, std::optional<std::string>& value, std::string& error) {
    char* text = nullptr;
    char* failure = nullptr;
    const int rc = ragbrawl_storage_get(key.c_str(), &text, &failure);
    if (rc < 0) {
        error = adopt(failure);
        return false;
    }
    // An absent key is a success with an empty optional, distinct from a stored empty string.
    if (rc == 0) {
        value.reset();
        return true;
    }
    if (text == nullptr) {
        error = "out of memory";
        return false;
    }
    value = adopt(text);
    return true;
}

bool LocalStorageArea::set(const std::string& key, const std::string& value, std::string& error) {
    char* failure = nullptr;
    // Here 0 means success, whereas for the get call it means the key is absent.
    if (ragbrawl_storage_set(key.c_str(), value.c_str(), &failure) == 0) return true;
    error = adopt(failure);
    return false;
}

void LocalStorageArea::remove(const std::string& key) { ragbrawl_storage_remove(key.c_str()); }

}  // namespace ragbrawl
