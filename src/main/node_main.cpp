// Entry point of the Node.js build (tools/web.sh --node): the desktop's headless runner compiled to
// WebAssembly, reading and writing the real file system (NODERAWFS), so that a run can be compared
// with the desktop build's line for line. Saved progress lives in memory for the run: this build
// has no SQLite, so it refuses what would need the desktop's data folder.
#include <iostream>
#include <string>
#include <vector>

#include "main/cli.hpp"
#include "main/game_session.hpp"
#include "main/game_setup.hpp"
#include "main/headless.hpp"
#include "platform/device/key_value_area.hpp"
#include "platform/services/device_settings.hpp"
#include "platform/services/prefs_keyvalue.hpp"

using namespace ragbrawl;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    try {
        options = parse_options(args);
        const bool asks_only = options.help || options.version;
        if (!asks_only && options.prefs)
            throw UsageError("the Node.js build keeps no saved preferences; use the desktop build's prefs verb");
        if (!asks_only && !options.headless) throw UsageError("the Node.js build runs headless only (--headless)");
        if (!asks_only && !options.data_dir.empty())
            throw UsageError("--data-dir: the Node.js build keeps saved progress in memory for the run only");
    } catch (const UsageError& e) {
        std::cerr << "ragbrawl: " << e.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << "ragbrawl " << RAGBRAWL_VERSION << " (Node.js build)\n";
        return 0;
    }
    try {
        options.asset_dir =
            resolve_asset_dir(options.asset_dir.empty() ? std::string(RAGBRAWL_NODE_ASSET_DIR) : options.asset_dir)
                .string();
    } catch (const SetupError& e) {
        std::cerr << "ragbrawl: " << e.what() << "\n";
        return 1;
    }
    MemoryArea storage;
    auto open_saves = [&storage] {
        SessionSaves saves;
        saves.prefs = open_keyvalue_store(storage, "ragbrawl/prefs");
        saves.open_device_settings = [&storage](DeviceSettings& settings) {
            return settings.open(storage, "ragbrawl/device");
        };
        return saves;
    };
    return run_headless(options, HeadlessHooks{}, open_saves, std::cout, std::cerr);
}
