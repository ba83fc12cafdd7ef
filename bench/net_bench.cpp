// A local HTTP POST round trip through the whole stack (the Post operation, the HTTP client, the
// network thread, the main-thread inbox and a frame loop run back to back until the answer is
// delivered) against curl's own easy interface posting the same body with the same headers and
// options to the same server, measured in the same run. Both reuse one kept-open connection, so
// the ratio is what the stack adds to one request. Goal: at most 1.2 x the peer. Real time, since
// the work is spread over threads and the server. The stack writes the request out on the main
// thread and the network thread picks up the answer, so neither way costs a thread wake-up more
// than the peer's; the main thread spins frames here, so the way back costs next to nothing, while
// in the game a result waits for the next frame's inbox step. "allocs" counts the heap
// allocations of a round trip in every thread, the server's included, so the difference between
// the two is what the stack adds. On a loaded machine the figures swing from run to run; run it a
// few times.
// Run in release: build/release/bench/net_bench
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/headless_driver.h"
#include "platform/core/runtime.h"
#include "services/post.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"

namespace {

const std::string kBody = R"({"level":"Level3","result":"won","score":1250})";

// Answers POST /report with its body, on its own thread.
class LocalServer {
public:
  LocalServer() {
    _server.Post("/report", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "text/plain");
    });
    // Without it the answer's header and body wait on each other's acknowledgement (tens of ms).
    _server.set_tcp_nodelay(true);
    // The default closes a connection after five requests; both sides reuse theirs here.
    _server.set_keep_alive_max_count(1 << 30);
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
  }
  ~LocalServer() {
    _server.stop();
    _thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/report"; }

private:
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
};

LocalServer& Server() {
  static LocalServer server;
  return server;
}

void BM_PostThroughTheStack(benchmark::State& state) {
  const std::string url = Server().Url();
  bool failed = false;
  {
    Engine::Runtime runtime;
    Engine::HeadlessDriver driver(runtime);
    BraskFramework::Network::Post post(url, kBody, {{"Content-Type", "application/json"}});
    int answers = 0;
    Engine::Disposable handle = post.Subscribe([&answers](const std::string&) { ++answers; },
                                               [&failed](std::exception_ptr) { failed = true; });
    const auto roundTrip = [&] {
      const int before = answers;
      post.Process();
      while (answers == before && !failed) driver.RunFrames(1);
    };
    // The first request makes the network thread and the connection; neither is timed.
    roundTrip();
    const std::uint64_t before = BenchSupport::AllocationCount();
    for (auto _ : state) {
      roundTrip();
      if (failed) break;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(BenchSupport::AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
    handle.Dispose();
  }
  if (failed) state.SkipWithError("a request failed");
}
BENCHMARK(BM_PostThroughTheStack)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

size_t Keep(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

void BM_CurlEasyPeer(benchmark::State& state) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");
  std::string response;
  const std::string url = Server().Url();
  // The options the stack sets on each of its requests.
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_POST, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 15000L);
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(1 << 20));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, kBody.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(kBody.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Keep);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response);
  // The connection is made before the timing, as on the other side.
  curl_easy_perform(easy);
  const std::uint64_t before = BenchSupport::AllocationCount();
  for (auto _ : state) {
    response.clear();
    if (curl_easy_perform(easy) != CURLE_OK) {
      state.SkipWithError("a request failed");
      break;
    }
    benchmark::DoNotOptimize(response.data());
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(BenchSupport::AllocationCount() - before), benchmark::Counter::kAvgIterations);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}
BENCHMARK(BM_CurlEasyPeer)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The two take turns, repetition by repetition, so a change in the machine's load between them
  // does not skew the ratio; a later flag on the command line still decides.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(count, args.data(), reporter)) return 1;
  const double stack = reporter.Median("BM_PostThroughTheStack");
  const double peer = reporter.Median("BM_CurlEasyPeer");
  if (stack > 0.0 && peer > 0.0) {
    std::printf("POST round trip: median %.1f us through the stack, %.2f x curl's easy interface (%.1f us)\n", stack,
                stack / peer, peer);
  }
  return 0;
}
