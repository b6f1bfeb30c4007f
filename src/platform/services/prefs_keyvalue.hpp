// Saved preferences in a key-value area (a browser's local storage). Every entry lives in one
// JSON document under one key, so a batch of several entries is a single write: it lands whole
// or not at all. A document that does not decode is copied aside under
// "<key>.damaged-YYYYMMDD-HHMMSS" (never over an earlier copy) before fresh progress starts;
// nothing is deleted unread. A document of a later format (a newer build wrote it) is not damage:
// what still reads as entries is loaded, the document is left as it is, and nothing is written
// over it (the backend reports `written_by_newer_build`).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/key_value_area.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

using WallClock = std::function<std::time_t()>;

// The document's text for these entries.
std::string encode_pref_document(const std::map<std::string, std::int32_t>& entries);
// The entries of a document, or the reason it is damaged.
std::optional<std::string> decode_pref_document(const std::string& text, std::map<std::string, std::int32_t>& out);

// The durable layer over `area`, which must outlive it. `notice` gets a message for the player
// when a damaged document was set aside, or could not be. An area that cannot be read, or damage
// that cannot be kept aside, leaves the backend refusing every commit with that reason: the game
// plays on with its progress pending (shown as unsaved), and what the area holds is never
// written over unread. `clock` names the copies (default: the system's).
std::unique_ptr<PrefBackend> open_keyvalue_prefs(KeyValueArea& area, const std::string& key, std::string& notice,
                                                 WallClock clock = {});
// A store over that backend, named in messages by the area and the key.
std::unique_ptr<PrefStore> open_keyvalue_store(KeyValueArea& area, const std::string& key, WallClock clock = {});

}  // namespace ragbrawl
