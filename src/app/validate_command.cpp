#include "app/validate_command.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/balance_profile.h"
#include "app/command_options.h"
#include "platform/assets/load_report.h"
#include "platform/assets/validator.h"

namespace App {
namespace {

std::string Count(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The model players of balance runs (players/*.json), read as the balance command reads them.
// Gives how many there are; a file that does not fit adds its one line to `problems`.
std::size_t CheckPlayerProfiles(const std::filesystem::path& root, std::vector<std::string>& problems) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(root / "players", ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    PlayerProfile profile;
    std::string error;
    if (!LoadPlayerProfile(root, file.stem().string(), profile, error)) problems.push_back(error);
  }
  return files.size();
}

}  // namespace

int RunValidateCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
  bool help = false;
  std::string error;
  std::vector<std::string> folders;
  if (!ReadCommandOptions(line.words, {}, help, error, &folders)) {
    err << "cardduel validate: " << error << "\n" << kValidateUsage;
    return 2;
  }
  if (help) {
    out << kValidateUsage;
    return 0;
  }
  if (folders.size() > 1) {
    err << "cardduel validate: takes at most one asset folder\n" << kValidateUsage;
    return 2;
  }
  const std::string root = folders.empty() ? ResolveAssetRoot(line.assetRoot) : folders.front();
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    err << "cardduel: no asset folder at " << root << "\n";
    return 1;
  }

  Engine::LoadReport report;
  const Engine::ValidationSummary summary = Engine::ValidateAssetRoot(root, report);
  std::vector<std::string> profileProblems;
  const std::size_t profiles = CheckPlayerProfiles(root, profileProblems);
  if (!report.HasErrors() && profileProblems.empty()) {
    out << "checked " << Count(summary.dataAssets, "data asset", "data assets") << ", "
        << Count(summary.templates, "template", "templates");
    if (profiles == 0) {
      out << " and " << Count(summary.scenes, "scene", "scenes");
    } else {
      out << ", " << Count(summary.scenes, "scene", "scenes") << " and "
          << Count(profiles, "player profile", "player profiles");
    }
    out << ": no problems\n";
    return 0;
  }
  // The report keeps the first few hundred problems; the rest are a count.
  std::set<std::string> files;
  for (const Engine::LoadIssue& problem : report.Issues()) {
    out << problem.Format() << "\n";
    files.insert(problem.file);
  }
  if (report.Unkept() != 0) out << Engine::UnkeptLine(report.Unkept()) << "\n";
  for (const std::string& problem : profileProblems) out << problem << "\n";
  err << "cardduel: " << Count(report.Count() + profileProblems.size(), "problem", "problems") << " in "
      << (report.Unkept() != 0 ? "at least " : "") << Count(files.size() + profileProblems.size(), "file", "files")
      << "\n";
  return 1;
}

}  // namespace App
