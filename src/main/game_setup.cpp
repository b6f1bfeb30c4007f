/*
 * Reads the JSON files a run is set up from and turns them into checked values. Both loaders go
 * through read_json() and refuse the whole file at the first entry that does not fit, with a
 * SetupError that names the file. load_scene_list() keeps build indexes and names unique, which
 * lets pick_scene() stop at its first match.
 */
#include "main/game_setup.hpp"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "main/locations.hpp"
#include "platform/core/json_values.hpp"

namespace ragbrawl {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
constexpr std::int64_t kMaxAdRuns = 1000000;
constexpr std::int64_t kMaxAdSeconds = std::int64_t{7} * 24 * 3600;  // a week

// `what` only names the kind of file in the message when it cannot be opened. A parse error is
// passed on as a SetupError with the file's path in front.
json read_json(const fs::path& file, const char* what) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SetupError(std::string("cannot open ") + what + " " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return parse_json(ss.str());
    } catch (const ValueError& e) {
        throw SetupError(file.string() + ": " + e.what);
    }
}
}  // namespace

fs::path resolve_asset_dir(const std::string& given) { return find_data_dir(given); }

AppSettings load_settings(const fs::path& file) {
    const json j = read_json(file, "settings file");
    if (!j.is_object()) throw SetupError(file.string() + ": expected an object of settings");
    AppSettings s;
    // A key missing from the file leaves its field as AppSettings sets it up; an unknown key is an
    // error, so a misspelt one is noticed.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string where = file.string() + ": setting \"" + it.key() + "\"";
        if (it.key() == "ad_first_runs" || it.key() == "ad_scoring_runs_between") {
            // The range is checked on 64 bits before the value is read as int. A number above the
            // signed range, such as 18446744073709551615, turns into -1 there and is refused as
            // negative.
            if (!it.value().is_number_integer() || it.value().get<std::int64_t>() < 0 ||
                it.value().get<std::int64_t>() > kMaxAdRuns)
                throw SetupError(where + " must be a whole number from 0 to " + std::to_string(kMaxAdRuns) + ", got " +
                                 it.value().dump());
            (it.key() == "ad_first_runs" ? s.ad_pacing.first_runs : s.ad_pacing.scoring_runs_between) =
                it.value().get<int>();
            continue;
        }
        if (it.key() == "ad_seconds_between") {
            // Fractions such as 90.5 are accepted here. Written as !(x >= 0), the test also
            // refuses a NaN, which x < 0 would let through.
            if (!it.value().is_number() || !(it.value().get<double>() >= 0) || it.value().get<double>() > kMaxAdSeconds)
                throw SetupError(where + " must be a number of seconds from 0 to " + std::to_string(kMaxAdSeconds) +
                                 ", got " + it.value().dump());
            s.ad_pacing.seconds_between = it.value().get<double>();
            continue;
        }
        // Points at the field the key fills; null means that no setting has this name.
        std::string* slot = it.key() == "ad_unit_id"        ? &s.ad_unit_id
                            : it.key() == "own_store_url"   ? &s.own_store_url
                            : it.key() == "other_store_url" ? &s.other_store_url
                                                            : nullptr;
        if (!slot) throw SetupError(file.string() + ": unknown setting \"" + it.key() + "\"");
        if (!it.value().is_string())
            throw SetupError(file.string() + ": setting \"" + it.key() + "\" must be a string");
        *slot = it.value().get<std::string>();
        // The store pages go to the system's opener, which would also run other schemes.
        if (slot != &s.ad_unit_id && !is_web_address(*slot))
            throw SetupError(file.string() + ": setting \"" + it.key() +
                             "\" must be an http:// or https:// address without spaces, got \"" + *slot + "\"");
    }
    return s;
}

std::vector<SceneEntry> load_scene_list(const fs::path& asset_dir) {
    const fs::path file = asset_dir / "scenes" / "scenes.json";
    const json j = read_json(file, "scene list");
    if (!j.is_array()) throw SetupError(file.string() + ": expected a list of scenes");
    std::vector<SceneEntry> out;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        const std::string where = file.string() + ": entry " + std::to_string(i);
        if (!e.is_object() || !e.contains("build_index") || !e.contains("name") || !e.contains("file"))
            throw SetupError(where + ": needs build_index, name and file");
        if (!e["build_index"].is_number_integer() || !e["name"].is_string() || !e["file"].is_string())
            throw SetupError(where + ": build_index must be a whole number, name and file strings");
        SceneEntry s;
        s.build_index = e["build_index"].get<int>();
        s.name = e["name"].get<std::string>();
        const std::string f = e["file"].get<std::string>();
        // An absolute path would replace the folder when joined with / below, and .. could climb
        // out of it. The two dots are searched for anywhere, so a name like a..b.json is refused
        // too.
        if (f.find("..") != std::string::npos || fs::path(f).is_absolute())
            throw SetupError(where + ": file must be a plain name inside scenes/");
        s.file = asset_dir / "scenes" / f;
        for (const SceneEntry& o : out)
            if (o.build_index == s.build_index || o.name == s.name)
                throw SetupError(where + ": build index or name used twice");
        out.push_back(std::move(s));
    }
    return out;
}

SceneEntry pick_scene(const std::vector<SceneEntry>& list, const std::string& name_or_file) {
    if (name_or_file.empty()) {
        for (const SceneEntry& e : list)
            if (e.build_index == 0) return e;
        throw SetupError("the scene list has no scene with build index 0");
    }
    // Names are tried before paths, so a scene whose listed name ends in .json is still found by
    // name.
    for (const SceneEntry& e : list)
        if (e.name == name_or_file) return e;
    const fs::path p(name_or_file);
    if (p.extension() == ".json") {
        std::error_code ec;
        // Compares the files themselves, so another spelling of a listed path still gets that
        // entry with its build index. With `ec`, a file that cannot be looked up counts as no
        // match instead of throwing.
        for (const SceneEntry& e : list)
            if (fs::equivalent(e.file, p, ec)) return e;
        SceneEntry s;
        // maps/test.json becomes the name test with build index -1. Whether the file exists is not
        // checked here.
        s.build_index = -1;
        s.name = p.stem().string();
        s.file = p;
        return s;
    }
    std::string names;
    for (const SceneEntry& e : list) names += (names.empty() ? "" : ", ") + e.name;
    throw SetupError("no scene named \"" + name_or_file + "\" (scenes: " + names + ")");
}

}  // namespace ragbrawl
