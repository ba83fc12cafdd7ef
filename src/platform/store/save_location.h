#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Engine {

// Looks up an environment variable; null when it is not set. std::getenv fits.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Where the save file lives, first match wins:
//   the --save option, $CARDDUEL_SAVE, $XDG_DATA_HOME/cardduel/save.db (only when absolute),
//   $HOME/.local/share/cardduel/save.db.
// Empty values count as unset. Returns an empty string when none applies (no HOME), which
// SaveStore::Open reports and turns into an in-memory save.
std::string ResolveSavePath(const std::optional<std::string>& option);
std::string ResolveSavePath(const std::optional<std::string>& option, const EnvironmentLookup& lookup);

}  // namespace Engine
