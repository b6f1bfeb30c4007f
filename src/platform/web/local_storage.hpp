// The page origin's local storage, which the browser keeps on disk across reloads, closed tabs
// and killed tab processes. Its calls are synchronous: a value is stored once set() returns.
#pragma once

#include <optional>
#include <string>

#include "platform/device/key_value_area.hpp"

namespace ragbrawl {

class LocalStorageArea : public KeyValueArea {
public:
    bool get(const std::string& key, std::optional<std::string>& value, std::string& error) override;
    bool set(const std::string& key, const std::string& value, std::string& error) override;
    void remove(const std::string& key) override;
    std::string describe() const override { return "this browser's local storage"; }
};

}  // namespace ragbrawl
