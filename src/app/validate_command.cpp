/*
 * Settles on one asset folder, has the engine validate it into a report, and turns that report
 * into text and an exit status. Problems and the clean summary go to `out`, while usage mistakes,
 * a missing folder and the closing tally go to `err`, so the problem list can be piped on its own.
 */
#include "app/validate_command.h"

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "platform/assets/load_report.h"
#include "platform/assets/validator.h"

namespace App {
namespace {

// Gives "1 file" for 1 and the plural for other counts, zero included: "0 files".
std::string Count(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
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
  // With an error code this overload returns false where the other would throw, so a path that
  // cannot be examined is reported like a missing folder.
  if (!std::filesystem::is_directory(root, ec)) {
    err << "cardduel: no asset folder at " << root << "\n";
    return 1;
  }

  Engine::LoadReport report;
  const Engine::ValidationSummary summary = Engine::ValidateAssetRoot(root, report);
  if (!report.HasErrors()) {
    out << "checked " << Count(summary.dataAssets, "data asset", "data assets") << ", "
        << Count(summary.templates, "template", "templates") << " and " << Count(summary.scenes, "scene", "scenes")
        << ": no problems\n";
    return 0;
  }
  // A set, so a file with several problems counts once: two problems in one file and one in
  // another make 2 files.
  std::set<std::string> files;
  for (const Engine::LoadIssue& problem : report.Issues()) {
    out << problem.Format() << "\n";
    files.insert(problem.file);
  }
  err << "cardduel: " << Count(report.Count(), "problem", "problems") << " in " << Count(files.size(), "file", "files")
      << "\n";
  return 1;
}

}  // namespace App
