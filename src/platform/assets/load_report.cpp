#include "platform/assets/load_report.h"

namespace Engine {

std::string LoadIssue::Format() const {
  std::string text = file;
  if (!pointer.empty()) {
    text += ": ";
    text += pointer;
  }
  text += ": ";
  text += message;
  return text;
}

void LoadReport::Add(std::string file, std::string pointer, std::string message) {
  _issues.push_back({std::move(file), std::move(pointer), std::move(message)});
}

void LoadReport::Append(const LoadReport& other) {
  _issues.insert(_issues.end(), other._issues.begin(), other._issues.end());
}

std::string LoadReport::Format() const {
  std::string text;
  for (const LoadIssue& issue : _issues) {
    if (!text.empty()) text += '\n';
    text += issue.Format();
  }
  return text;
}

LoadError::LoadError(LoadReport report) : std::runtime_error(report.Format()), _report(std::move(report)) {}

}  // namespace Engine
