// Settings of the device rather than of the game: the master volume and which one-time hints
// were seen. They live apart from the game's saved progress (its six integer keys), in a small
// JSON file of their own beside it, so progress tools never list or change them.
//
// A store that was never opened keeps its values in memory only (tests, --headless without a
// data folder). Every set() is written through at once: beside the file, then renamed over it;
// or, where there is no file system to keep it (a browser), as one value of a key-value area.
// A damaged file or value is set aside and reported, and the defaults apply.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/device/key_value_area.hpp"

namespace ragbrawl {

class DeviceSettings {
public:
    static constexpr const char* kFileName = "device.json";

    // Reads `file` if it exists. Returns a notice for the player when the file was damaged (and
    // moved aside) or cannot be written; empty when all is well.
    std::string open(const std::filesystem::path& file);
    // The same, kept as a JSON document under `key` in `area`, which must outlive this; a damaged
    // document is copied to "<key>.damaged".
    std::string open(KeyValueArea& area, const std::string& key);

    // The number saved under `key`, or `fallback` when none is.
    double get(std::string_view key, double fallback) const;
    // Saves a finite number; a NaN or infinity is refused (returns false) and nothing changes.
    bool set(std::string_view key, double value);
    // Calls of `set` so far, refused ones included.
    std::uint64_t writes() const { return writes_; }

    const std::string& last_error() const { return last_error_; }
    // Every value held (a replay keeps them, since some steer the game: the runs a device ended).
    const std::map<std::string, double, std::less<>>& values() const { return values_; }

private:
    bool write();
    // Reads a document's values; returns why it is damaged, or empty.
    std::string parse(const std::string& text);

    std::filesystem::path file_;
    KeyValueArea* area_ = nullptr;
    std::string area_key_;
    std::map<std::string, double, std::less<>> values_;
    std::string last_error_;
    std::uint64_t writes_ = 0;
};

}  // namespace ragbrawl
