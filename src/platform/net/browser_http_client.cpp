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

// The browser's answers only arrive once control goes back to it, so a wait here could never
// end early: it reports whether nothing is in flight.
bool HttpClient::AwaitAnswers(double) { return _state->Count() == 0; }

void HttpClient::AddToWorker(Worker& worker, std::uint64_t id, const HttpRequest& request) { worker.Add(id, request); }
void HttpClient::CancelInWorker(Worker& worker, std::uint64_t id) { worker.Cancel(id); }


}  // namespace Engine::Net
