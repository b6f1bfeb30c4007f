/*
 * Runs one preference command in two stages. The arguments are checked in full first, so a
 * mistyped key or value returns 2 before the data folder is touched. Then the folder's lock is
 * sought, the store is opened for writing exactly when the lock is held, and the command reads or
 * changes it. Problems in the second stage arrive mainly as exceptions, which the handlers at the
 * end turn into exit codes.
 */
#include "main/prefs_command.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>

#include "platform/services/data_dir.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view usage_line = "usage: ragbrawl prefs list | get KEY | set KEY VALUE";

// Empty on success, else the problem with `text` as a 32-bit decimal value.
std::string parse_int32(const std::string& text, std::int32_t& value) {
    // from_chars stops at the first character it cannot use, so ptr has to reach the end: "12a"
    // yields 12 but is refused. "3000000000" gets the range message, while "3000000000x" counts as
    // not a number. A leading space or '+' is refused too.
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc{} && ptr == end) return {};
    if (ec == std::errc::result_out_of_range && ptr == end) {
        return "value \"" + text + "\" is outside the 32-bit range (" +
               std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
               std::to_string(std::numeric_limits<std::int32_t>::max()) + ")";
    }
    return "value \"" + text + "\" is not a whole decimal number";
}

// A key as typed, safe to print: control and non-ASCII bytes as \xNN.
std::string printable(std::string_view key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : key) {
        // Where char is signed, a byte such as 0xC3 is negative, and the shift below would give an
        // index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped as well, as \x5c, so a key typed with the four characters \x0a
        // cannot be mistaken for one holding a newline.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

int run_prefs_command(const std::vector<std::string>& args, const fs::path& data_dir,
                      std::span<const PrefRange> known_keys, std::ostream& out, std::ostream& err) {
    // Returns the exit code, so each check can report its problem and leave in one statement.
    const auto usage = [&](const std::string& problem) {
        err << "prefs: " << problem << '\n' << usage_line << '\n';
        return 2;
    };
    if (args.empty()) return usage("missing command");
    const std::string& command = args[0];
    // Gives the end iterator for an unknown key, so compare with known_keys.end() before using the
    // result.
    const auto known = [&](const std::string& key) {
        return std::find_if(known_keys.begin(), known_keys.end(), [&](const PrefRange& r) { return r.key == key; });
    };
    const auto unknown_key = [&](const std::string& key) {
        std::string names;
        for (const PrefRange& r : known_keys) names += (names.empty() ? "" : ", ") + std::string(r.key);
        return usage("unknown key '" + printable(key) + "' (the game saves: " + names + ")");
    };
    std::int32_t value = 0;
    if (command == "list") {
        if (args.size() != 1) return usage("'list' takes no arguments");
    } else if (command == "get") {
        if (args.size() != 2) return usage("'get' takes exactly one KEY");
        if (args[1].empty()) return usage("KEY must not be empty");
        if (known(args[1]) == known_keys.end()) return unknown_key(args[1]);
    } else if (command == "set") {
        if (args.size() != 3) return usage("'set' takes exactly KEY and VALUE");
        const auto range = known(args[1]);
        if (range == known_keys.end()) return unknown_key(args[1]);
        // The text is checked as a 32-bit number before the key's own range is applied, so each
        // failure gets its own message.
        if (const std::string problem = parse_int32(args[2], value); !problem.empty()) return usage(problem);
        if (!range->holds(value)) {
            return usage("value " + std::to_string(value) + " is outside the range of " + args[1] + " (" +
                         std::to_string(range->min) + " to " + std::to_string(range->max) + ")");
        }
    } else {
        return usage("unknown command '" + command + "'");
    }

    try {
        // Writing needs the folder to itself; reading works beside a running game, which then
        // owns the file (nothing is created or repaired under it).
        // A folder that can only be read is read as it is.
        std::unique_ptr<DataDirLock> lock;
        // Only "set" insists on the lock: a failure to get it leaves through the handlers below.
        // For the reading commands DataDirReadOnly is swallowed and the lock stays null, while
        // other errors still end the command.
        if (command == "set") {
            lock = DataDirLock::acquire(data_dir);
        } else {
            try {
                lock = DataDirLock::try_acquire(data_dir);
            } catch (const DataDirReadOnly&) {
            }
        }
        // The lock is declared before the store, so on leaving the block the store is destroyed
        // first, while the folder is still held.
        const auto store =
            PrefStore::open(prefs_file_in(data_dir), lock ? PrefStore::Access::ReadWrite : PrefStore::Access::ReadOnly);
        // Done before anything is read, so the values printed by "list" and "get" have already
        // been through the known ranges.
        store->keep_in_ranges(known_keys);
        // Notices go to err, which keeps out free of everything but results for a script that
        // reads it.
        if (!store->notice().empty()) err << store->notice() << '\n';
        if (command == "list") {
            for (const auto& [key, v] : store->list()) out << key << ' ' << v << '\n';
        } else if (command == "get") {
            out << store->get_int(args[1]) << '\n';
        } else {
            store->set_int(args[1], value);
            // The command reports success only after the flush does; a false result prints the
            // store's reason and returns 1.
            if (!store->flush(PrefStore::kCloseWait)) {
                err << "prefs: " << store->save_error() << '\n';
                return 1;
            }
        }
    } catch (const DataDirError& e) {
        // Folder problems share exit code 2 with usage errors; other exceptions give 1.
        err << "prefs: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "prefs: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace ragbrawl
