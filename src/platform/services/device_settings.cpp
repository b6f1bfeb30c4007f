/*
 * Keeps named numbers in memory and stores them as one JSON object, either in a file or under a
 * key of a KeyValueArea. The open() overload called last picks the store and loads values_; set()
 * then saves the whole object again through write(). With neither store chosen, values live in
 * memory only. Contents that do not parse are moved aside where possible, and get() falls back to
 * its caller's defaults.
 */
#include "platform/services/device_settings.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace ragbrawl {

namespace fs = std::filesystem;

// Returns an empty string on success, otherwise the reason. One bad entry discards them all: {"a":
// 1, "b": "x"} leaves no "a" behind.
std::string DeviceSettings::parse(const std::string& text) {
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                throw std::runtime_error("\"" + it.key() + "\" is not a number");
            values_[it.key()] = it->get<double>();
        }
        return {};
    } catch (const std::exception& e) {
        values_.clear();
        return e.what();
    }
}

std::string DeviceSettings::open(const fs::path& file) {
    file_ = file;
    area_ = nullptr;
    values_.clear();
    std::error_code ec;
    // No file yet is an ordinary first start, so nothing is reported.
    if (!fs::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string problem = parse(text.str());
    if (problem.empty()) return {};
    fs::path aside = file;
    aside += ".damaged";
    // Moved out of the way so that the next write() does not replace the damaged text.
    fs::rename(file, aside, ec);
    return "ragbrawl: device settings " + file.string() + " were unreadable (" + problem + "); " +
           (ec ? "they stay in place" : "kept as " + aside.string()) + " and the defaults apply";
}

std::string DeviceSettings::open(KeyValueArea& area, const std::string& key) {
    file_.clear();
    area_ = &area;
    area_key_ = key;
    values_.clear();
    const std::string where = "'" + key + "' in " + area.describe();
    std::optional<std::string> text;
    std::string error;
    // A failed read is reported, while a read that succeeds without a value counts as a first
    // start.
    if (!area.get(key, text, error))
        return "ragbrawl: device settings " + where + " cannot be read (" + error + "); the defaults apply";
    if (!text) return {};
    const std::string problem = parse(*text);
    if (problem.empty()) return {};
    const std::string aside = key + ".damaged";
    const bool kept = area.set(aside, *text, error);
    // The original is removed only once its copy is stored, or a failed copy would lose the text.
    if (kept) area.remove(key);
    return "ragbrawl: device settings " + where + " were unreadable (" + problem + "); " +
           (kept ? "kept as '" + aside + "'" : "they stay in place") + " and the defaults apply";
}

double DeviceSettings::get(std::string_view key, double fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool DeviceSettings::set(std::string_view key, double value) {
    // Counts attempts, including those refused or not saved.
    ++writes_;
    if (!std::isfinite(value)) {
        last_error_ = "device setting \"" + std::string(key) + "\" must be a finite number";
        return false;
    }
    // Memory is updated before saving, so when write() fails get() still returns the new value.
    values_[std::string(key)] = value;
    return (file_.empty() && area_ == nullptr) || write();
}

bool DeviceSettings::write() {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) j[k] = v;
    if (area_ != nullptr) {
        std::string error;
        if (!area_->set(area_key_, j.dump(), error)) {
            last_error_ = "cannot save device settings '" + area_key_ + "' in " + area_->describe() + ": " + error;
            return false;
        }
        last_error_.clear();
        return true;
    }
    // The new text goes to a neighbouring file that is then renamed over the real one, so stopping
    // midway through the writing leaves the previous settings in place.
    const fs::path tmp = fs::path(file_) += ".tmp";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out) {
            last_error_ = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, file_, ec);
    if (ec) {
        last_error_ = "cannot write " + file_.string() + ": " + ec.message();
        return false;
    }
    last_error_.clear();
    return true;
}

}  // namespace ragbrawl
