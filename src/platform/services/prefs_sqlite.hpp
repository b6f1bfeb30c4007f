// The SQLite file that keeps saved preferences on desktops.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/prefs.hpp"

namespace ragbrawl {

// Opens (ReadWrite: creating, and moving a damaged file aside) the store file. `resolved` gets
// the absolute path, `notice` a message when a damaged file was moved aside. Throws PrefError.
std::unique_ptr<PrefBackend> open_sqlite_prefs(const std::filesystem::path& file, PrefStore::Access access,
                                               std::filesystem::path& resolved, std::string& notice);

}  // namespace ragbrawl
