// Cost of a trace line with two fields: with no trace open (what every traced call site pays in
// the game) and with one open, written to a stream that drops the bytes.
#include <ostream>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/trace/trace.h"

namespace {

using namespace Engine;

class DroppingBuffer final : public std::streambuf {
protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

const std::string kChannel = "OnCardThrown";

void BM_TraceWriteOff(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    Trace::Write("channel.raise", {{"channel", kChannel}, {"payload", ++value}});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TraceWriteOff)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TraceWriteOn(benchmark::State& state) {
  DroppingBuffer buffer;
  std::ostream out(&buffer);
  TraceSession session(out);
  int value = 0;
  for (auto _ : state) {
    Trace::Write("channel.raise", {{"channel", kChannel}, {"payload", ++value}});
    // About a frame's worth of lines per flush.
    if (value % 64 == 0) Trace::Flush();
  }
}
BENCHMARK(BM_TraceWriteOn)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
