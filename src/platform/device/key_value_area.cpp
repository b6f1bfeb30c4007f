/*
 * Reads and writes the in-memory area's plain map; a non-empty refusal text makes the call fail
 * with that text as its error, before the caller's value or the map is touched.
 */
#include "platform/device/key_value_area.hpp"

namespace ragbrawl {

bool MemoryArea::get(const std::string& key, std::optional<std::string>& value, std::string& error) {
    if (!refuse_reads.empty()) {
        error = refuse_reads;
        return false;
    }
    const auto it = values.find(key);
    value = it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    return true;
}

bool MemoryArea::set(const std::string& key, const std::string& value, std::string& error) {
    if (!refuse_writes.empty()) {
        error = refuse_writes;
        return false;
    }
    values[key] = value;
    return true;
}

}  // namespace ragbrawl
