/*
 * Locates folders and files by probing the file system, and describes problems as text that can go
 * straight into an error message. data_dir_problem is the one test of a data folder, with an empty
 * string for a usable one. find_data_dir applies it to a folder named by the caller, or else to
 * the candidates derived from the binary's path, in order. The settings lookup takes the data
 * folder as its last fallback, so that folder has to be settled first.
 */
#include "main/locations.hpp"

#include <cstdlib>
#include <system_error>

#include "main/setup_error.hpp"

namespace ragbrawl {

namespace fs = std::filesystem;

// The data folder seen from the binary's folder in an installed tree; set by the build from its
// install directories, this default matches bin/ and share/ under one prefix.
#ifndef RAGBRAWL_DATA_FROM_BIN
#define RAGBRAWL_DATA_FROM_BIN "../share/ragbrawl"
#endif

namespace {
constexpr std::string_view kDeleted = " (deleted)";  // Linux's mark on a binary replaced while it runs

// Both codes mean that nothing is there; the second arises when a parent in the path is not a
// folder. Any other error, such as denied permission, leaves the question open, and the callers
// treat it differently.
bool is_missing(const std::error_code& ec) {
    return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}
}  // namespace

std::optional<fs::path> executable_path() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty() || !exe.is_absolute()) return std::nullopt;
    std::string name = exe.string();
    // "/opt/bin/ragbrawl (deleted)" becomes "/opt/bin/ragbrawl".
    if (name.size() > kDeleted.size() && name.ends_with(kDeleted)) exe = name.substr(0, name.size() - kDeleted.size());
    return exe;
}

std::string data_dir_problem(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status st = fs::status(dir, ec);
    // A missing path may set ec too, so it is let through here to get the plainer message below.
    if (ec && !is_missing(ec)) return "cannot look into it (" + ec.message() + ")";
    if (!fs::exists(st)) return "no such folder";
    if (!fs::is_directory(st)) return "not a folder";
    // With an error_code these tests return false instead of throwing, so an entry that cannot be
    // examined is reported as absent.
    if (!fs::is_regular_file(dir / "scenes" / "scenes.json", ec)) return "no scenes/scenes.json in it";
    if (!fs::is_directory(dir / "prefabs", ec)) return "no prefabs/ folder in it";
    return {};
}

std::vector<fs::path> data_dir_candidates(const fs::path& exe) {
    const fs::path bin = exe.parent_path();
    // With the default macro, /opt/game/bin/ragbrawl gives /opt/game/share/ragbrawl. The ".." is
    // removed by text alone, so the folder need not exist yet.
    return {(bin / RAGBRAWL_DATA_FROM_BIN).lexically_normal(), bin / "assets"};
}

fs::path find_data_dir(const std::string& given, const std::optional<fs::path>& exe) {
    if (!given.empty()) {
        // A folder given explicitly is final: if it is unusable the error is raised at once, and
        // no candidate is tried in its place.
        if (const std::string problem = data_dir_problem(given); !problem.empty())
            throw SetupError("--assets " + given + " is not a Ragbrawl data folder: " + problem);
        return given;
    }
    if (!exe)
        throw SetupError(
            "cannot find the game's data folder: the program's own location is unknown; "
            "give the folder with --assets DIR");
    std::string tried;
    for (const fs::path& dir : data_dir_candidates(*exe)) {
        const std::string problem = data_dir_problem(dir);
        if (problem.empty()) return dir;
        tried += (tried.empty() ? "" : "; ") + dir.string() + ": " + problem;
    }
    throw SetupError("cannot find the game's data folder (tried " + tried + "); give it with --assets DIR");
}

std::optional<fs::path> default_config_dir() {
    // An empty or relative value fails the absolute test and falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return fs::path(home) / ".config";
    return std::nullopt;
}

fs::path find_settings_file(const std::string& given, const fs::path& data_dir,
                            const std::optional<fs::path>& config_dir) {
    // Returned without a look at the disk, as is the fallback at the end, so the result may name a
    // file that does not exist.
    if (!given.empty()) return given;
    if (config_dir) {
        fs::path own = *config_dir / "ragbrawl" / "settings.json";
        std::error_code ec;
        const fs::file_status st = fs::status(own, ec);
        // A file that is there but cannot be read is reported by the reader, never skipped quietly.
        if (fs::exists(st) || (ec && !is_missing(ec))) return own;
    }
    return data_dir / "settings.json";
}

}  // namespace ragbrawl
