#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/disposable.h"
#include "platform/core/runtime_module.h"
#include "platform/net/http.h"

namespace Engine::Net {

// The HTTP transfers of one runtime, all on one curl multi handle. Send starts a request on the
// main thread, which on a kept-open connection writes it out at once (no thread hand-over on the
// way out); a network thread sleeping on curl's sockets does everything after that (connecting,
// TLS, the answer, time-outs), so a slow server or a large body costs the frame nothing. Finished
// transfers come back through the main-thread inbox, in the inbox step of a later frame (after
// the scene step, before Start).
// Connections are kept open and reused for later requests to the same server. Made on first use
// and gone with its runtime: the network thread stops, unfinished transfers are abandoned and
// their results dropped.
class HttpClient final : public RuntimeModule {
public:
  using Completion = std::function<void(HttpResponse)>;

  // The current runtime's client, made on first use. Main thread only.
  static HttpClient& Current();

  // Use Current(); public for the runtime to own it (a module with no frame work of its own:
  // finished requests come back through the runtime's main-thread inbox).
  HttpClient();
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  FrameHookSet Hooks() const override { return {}; }
  void RunHook(FrameHook) override {}

  // Starts a request; `done` runs once on the main thread when it has finished, never inside
  // this call. Disposing the handle before that drops `done` and stops the transfer. A request
  // that cannot be sent as asked (a header with a line break) fails the same way, without
  // reaching the network.
  Disposable Send(const HttpRequest& request, Completion done);
  // The same for a request nobody will call back: no handle is made for it.
  void Start(const HttpRequest& request, Completion done);

  // Blocks the main thread until every request sent so far has finished on the network thread
  // (its result then waits in the inbox, for the next inbox step) or `seconds` of real time have
  // passed; true when none is left. For scripted runs that want an answer in a known frame; the
  // game never waits.
  bool AwaitAnswers(double seconds);

  // Requests sent whose completion has not run or been dropped.
  std::size_t Pending() const;

private:
  struct State;
  class Worker;
  class SendHandle;
  std::uint64_t StartRequest(const HttpRequest& request, Completion done);
  // What the shared request code asks of each platform's worker.
  static void AddToWorker(Worker& worker, std::uint64_t id, const HttpRequest& request);
  static void CancelInWorker(Worker& worker, std::uint64_t id);
  std::shared_ptr<State> _state;
  std::unique_ptr<Worker> _worker;
};

}  // namespace Engine::Net
