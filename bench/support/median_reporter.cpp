/*
 * Records one time per benchmark function as results pass through to the console, for lookup by
 * name after the run.
 */
#include "support/median_reporter.h"

#include <cstdio>

#include <unistd.h>

namespace BenchSupport {

// Colours only on a terminal, as the library's own reporter does by default.
MedianReporter::MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // A median overwrites the entry, while a single run only fills an empty one: runs of 5, 7 and
    // 6 store 5 until their median, 6, arrives.
    if (median || (run.run_type == Run::RT_Iteration && !_medians.contains(run.run_name.function_name))) {
      _medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    _repeated = _repeated || median;
  }
  ConsoleReporter::ReportRuns(runs);
}

double MedianReporter::Median(const std::string& name) const {
  const auto found = _medians.find(name);
  return found == _medians.end() ? -1.0 : found->second;
}

bool RunWithMedians(int argc, char** argv, MedianReporter& reporter) {
  // Must come first: it takes the flags it knows out of argv, so the next check sees only the
  // rest.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace BenchSupport
