// HTTP in the browser: each request is a fetch of the page's own (XMLHttpRequest under the hood),
// whose callbacks arrive from the browser's event loop between frames. Each result goes to the
// main-thread inbox, so completions run in the same frame step as on the desktop.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/main_thread_inbox.h"
#include "platform/core/runtime.h"
#include "platform/net/http_client.h"
#include "platform/net/http_requests.h"
#include "platform/trace/trace.h"

namespace Engine::Net {
namespace {

unsigned long Milliseconds(double seconds, double fallback) {
  if (!(seconds > 0.0)) seconds = fallback;
  return std::max(1UL, static_cast<unsigned long>(std::min(seconds, 86400.0) * 1000.0));
}

}  // namespace

// The fetches in flight. A fetch keeps pointers to its body and header texts, so they live here
// until it ends. Closing a fetch in flight calls its error callback there and then, which a
// cancelled transfer ignores.
class HttpClient::Worker {
public:
  Worker(std::weak_ptr<State> state, MainThreadInbox& inbox) : _state(std::move(state)), _inbox(inbox) {}
  ~Worker() {
    for (auto& transfer : _active) Abandon(*transfer);
  }

  void Add(std::uint64_t id, const HttpRequest& request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->worker = this;
    transfer->id = id;
    transfer->body = request.body;
    for (const auto& [name, value] : request.headers) {
      transfer->headerTexts.push_back(name);
      transfer->headerTexts.push_back(value);
    }
    if (!HasHeader(request.headers, "Content-Type")) {
      transfer->headerTexts.emplace_back("Content-Type");
      transfer->headerTexts.emplace_back("text/plain; charset=utf-8");
    }
    for (const std::string& text : transfer->headerTexts) transfer->headerPointers.push_back(text.c_str());
    transfer->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::copy_n("POST", 5, attributes.requestMethod);
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.requestHeaders = transfer->headerPointers.data();
    attributes.requestData = transfer->body.data();
    attributes.requestDataSize = transfer->body.size();
    attributes.timeoutMSecs = Milliseconds(request.options.totalTimeoutSeconds, 15.0);
    attributes.userData = transfer.get();
    attributes.onsuccess = &Worker::OnEnd;
    attributes.onerror = &Worker::OnEnd;
    Transfer* started = transfer.get();
    _active.push_back(std::move(transfer));
    started->fetch = emscripten_fetch(&attributes, request.url.c_str());
    if (!started->fetch) Finish(*started, HttpResponse{0, {}, "the browser could not start the request"});
  }

  void Cancel(std::uint64_t id) {
    for (auto it = _active.begin(); it != _active.end(); ++it) {
      if ((*it)->id != id) continue;
      std::unique_ptr<Transfer> transfer = std::move(*it);
      _active.erase(it);
      Abandon(*transfer);
      return;
    }
  }

private:
  struct Transfer {
    Worker* worker = nullptr;
    std::uint64_t id = 0;
    emscripten_fetch_t* fetch = nullptr;
    std::string body;
    std::vector<std::string> headerTexts;  // name, value, name, value ...
    std::vector<const char*> headerPointers;
    bool abandoned = false;
  };

  static void Abandon(Transfer& transfer) {
    transfer.abandoned = true;
    if (transfer.fetch) emscripten_fetch_close(transfer.fetch);
    transfer.fetch = nullptr;
  }

  static void OnEnd(emscripten_fetch_t* fetch) {
    auto& transfer = *static_cast<Transfer*>(fetch->userData);
    if (transfer.abandoned) return;  // inside Abandon's close, which frees the fetch
    HttpResponse response;
    response.status = fetch->status;
    if (fetch->data && fetch->numBytes > 0) response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    if (response.status == 0) {
      // The browser says no more than this: refused, blocked by the page's origin rules, or timed out.
      response.failure = "the browser could not reach " + std::string(fetch->url ? fetch->url : "the server");
    } else if (response.status >= 400) {
      response.failure = "HTTP status " + std::to_string(response.status);
    }
    emscripten_fetch_close(fetch);
    transfer.fetch = nullptr;
    transfer.worker->Finish(transfer, std::move(response));
  }

  void Finish(Transfer& transfer, HttpResponse response) {
    _inbox.Post([state = _state, id = transfer.id, response = std::move(response)]() mutable {
      if (auto alive = state.lock()) alive->Complete(id, std::move(response));
    });
    std::erase_if(_active, [&](const std::unique_ptr<Transfer>& t) { return t.get() == &transfer; });
  }

  std::weak_ptr<State> _state;
  MainThreadInbox& _inbox;
  std::vector<std::unique_ptr<Transfer>> _active;
};

HttpClient& HttpClient::Current() { return Runtime::Current().Module<HttpClient>(); }

HttpClient::HttpClient() : _state(std::make_shared<State>()) {
  _worker = std::make_unique<Worker>(_state, MainThreadInbox::Current());
}

HttpClient::~HttpClient() { _worker.reset(); }

class HttpClient::SendHandle final : public IDisposable {
public:
  SendHandle(std::weak_ptr<HttpClient::State> state, std::uint64_t id, HttpClient::Worker* worker)
      : _state(std::move(state)), _id(id), _worker(worker) {}
  void Dispose() override {
    if (_disposed) return;
    _disposed = true;
    if (auto state = _state.lock(); state && state->Forget(_id)) _worker->Cancel(_id);
  }
  bool IsDisposed() const override {
    if (_disposed) return true;
    auto state = _state.lock();
    return !state || !state->Find(_id);
  }

private:
  std::weak_ptr<HttpClient::State> _state;
  std::uint64_t _id;
  HttpClient::Worker* _worker;
  bool _disposed = false;
};

Disposable HttpClient::Send(const HttpRequest& request, Completion done) {
  const std::uint64_t id = StartRequest(request, std::move(done));
  return Disposable(std::make_shared<SendHandle>(_state, id, _worker.get()));
}

void HttpClient::Start(const HttpRequest& request, Completion done) { StartRequest(request, std::move(done)); }

std::uint64_t HttpClient::StartRequest(const HttpRequest& request, Completion done) {
  const std::uint64_t id = _state->nextId++;
  Trace::Write("net.request", {{"method", "POST"}, {"url", request.url}});
  _state->Remember(id, request.url, std::move(done));
  std::string problem = HeaderProblem(request.headers);
  if (problem.empty()) {
    _worker->Add(id, request);
  } else {
    MainThreadInbox::Current().Post([state = std::weak_ptr<State>(_state), id, problem = std::move(problem)]() mutable {
      if (auto alive = state.lock()) alive->Complete(id, HttpResponse{0, {}, std::move(problem)});
    });
  }
  return id;
}

// The browser's answers only arrive once control goes back to it, so a wait here could never
// end early: it reports whether nothing is in flight.
bool HttpClient::AwaitAnswers(double) { return _state->Count() == 0; }

std::size_t HttpClient::Pending() const { return _state->Count(); }

Rx::Observable<std::string> Post(HttpRequest request) {
  return Rx::Observable<std::string>::Create([request = std::move(request)](const Rx::ObserverPtr<std::string>& observer) {
    return HttpClient::Current().Send(request, [observer](HttpResponse response) {
      if (response.Succeeded()) {
        observer->OnNext(response.body);
        observer->OnCompleted();
      } else {
        observer->OnError(std::make_exception_ptr(HttpError(response.status, response.failure, std::move(response.body))));
      }
    });
  });
}

}  // namespace Engine::Net
