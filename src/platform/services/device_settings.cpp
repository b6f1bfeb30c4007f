#include "platform/services/device_settings.hpp"

#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace ragbrawl {

namespace fs = std::filesystem;

std::string DeviceSettings::open(const fs::path& file) {
    file_ = file;
    values_.clear();
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    try {
        const nlohmann::json j = nlohmann::json::parse(text.str());
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                throw std::runtime_error("\"" + it.key() + "\" is not a number");
            values_[it.key()] = it->get<double>();
        }
        return {};
    } catch (const std::exception& e) {
        problem = e.what();
    }
    values_.clear();
    fs::path aside = file;
    aside += ".damaged";
    fs::rename(file, aside, ec);
    return "ragbrawl: device settings " + file.string() + " were unreadable (" + problem + "); " +
           (ec ? "they stay in place" : "kept as " + aside.string()) + " and the defaults apply";
}

double DeviceSettings::get(std::string_view key, double fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool DeviceSettings::set(std::string_view key, double value) {
    if (!std::isfinite(value)) {
        last_error_ = "device setting \"" + std::string(key) + "\" must be a finite number";
        return false;
    }
    values_[std::string(key)] = value;
    return file_.empty() || write();
}

bool DeviceSettings::write() {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values_) j[k] = v;
    const fs::path tmp = fs::path(file_) += ".tmp";
    {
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
