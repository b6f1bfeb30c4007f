// A device's string key -> string value storage, as browsers keep it for a site (its local
// storage): what the game saves where there is no file system to keep it in.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace ragbrawl {

class KeyValueArea {
public:
    virtual ~KeyValueArea() = default;
    // Reads `key` into `value` (nothing when the key holds nothing). False, with `error` saying
    // why, when the area cannot be read at all.
    virtual bool get(const std::string& key, std::optional<std::string>& value, std::string& error) = 0;
    // Stores `value` under `key`. False, with the area's reason in `error`, when it was refused
    // (full, read-only, switched off); the old value then stays.
    virtual bool set(const std::string& key, const std::string& value, std::string& error) = 0;
    // Removes `key`; a refusal loses nothing, so it is not reported.
    virtual void remove(const std::string& key) = 0;
    // Where the area is, for messages ("this browser's local storage").
    virtual std::string describe() const = 0;
};

// An area in memory: tests, and runs that keep nothing.
class MemoryArea : public KeyValueArea {
public:
    bool get(const std::string& key, std::optional<std::string>& value, std::string& error) override;
    bool set(const std::string& key, const std::string& value, std::string& error) override;
    void remove(const std::string& key) override { values.erase(key); }
    std::string describe() const override { return "memory"; }

    std::map<std::string, std::string> values;
    // When set, every get() fails with this reason (storage switched off).
    std::string refuse_reads;
    // When set, every set() fails with this reason (a full or read-only area).
    std::string refuse_writes;
};

}  // namespace ragbrawl
