/*
 * Builds the save path from the option or the environment as text alone, without checking that the
 * file or its folders exist.
 */
#include "platform/store/save_location.h"

#include <cstdlib>
#include <filesystem>

namespace Engine {
namespace {

std::optional<std::string> Variable(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup(name);
  if (!value || !*value) return std::nullopt;
  // Copied at once, since later environment calls may invalidate getenv's pointer.
  return std::string(value);
}

}  // namespace

std::string ResolveSavePath(const std::optional<std::string>& option) {
  return ResolveSavePath(option, [](const char* name) { return std::getenv(name); });
}

std::string ResolveSavePath(const std::optional<std::string>& option, const EnvironmentLookup& lookup) {
  namespace fs = std::filesystem;
  if (option && !option->empty()) return *option;
  if (auto path = Variable(lookup, "CARDDUEL_SAVE")) return *path;
  // The XDG rules say a relative value is invalid and must be ignored.
  if (auto data = Variable(lookup, "XDG_DATA_HOME"); data && fs::path(*data).is_absolute()) {
    // With XDG_DATA_HOME=/data this gives /data/cardduel/save.db; a relative value such as data
    // falls through to HOME.
    return (fs::path(*data) / "cardduel" / "save.db").string();
  }
  if (auto home = Variable(lookup, "HOME")) {
    return (fs::path(*home) / ".local" / "share" / "cardduel" / "save.db").string();
  }
  return {};
}

}  // namespace Engine
