#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/main_thread_inbox.h"
#include "platform/core/runtime.h"
#include "platform/trace/trace.h"

namespace Engine::Net {
namespace {

// curl's global set-up is not safe to run while other threads use curl, so it runs once, on the
// main thread, before the first worker starts. It is never undone: the process may still have
// clients on their way out when it ends.
void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool HasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameNameIgnoringCase(h.first, name); });
}

// A header with a line break would smuggle further headers (or a second request) into this one.
std::string HeaderProblem(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers) {
    if (name.empty()) return "a request header has no name";
    const auto breaks = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
    if (breaks(name) || breaks(value)) return "request header \"" + name + "\" contains a line break";
    if (name.find(':') != std::string::npos) return "request header name \"" + name + "\" contains a colon";
  }
  return {};
}

long Milliseconds(double seconds, double fallback) {
  // 0 means "no limit" to curl, so a limit always stays at least a millisecond.
  if (!(seconds > 0.0)) seconds = fallback;
  return std::max(1L, static_cast<long>(std::min(seconds, 86400.0) * 1000.0));
}

size_t AppendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

}  // namespace

struct HttpClient::State {
  struct Entry {
    Completion done;
    std::string url;
  };
  std::unordered_map<std::uint64_t, Entry> pending;
  std::uint64_t nextId = 1;

  void Complete(std::uint64_t id, HttpResponse response) {
    auto found = pending.find(id);
    if (found == pending.end()) return;  // disposed meanwhile
    Entry entry = std::move(found->second);
    pending.erase(found);
    Trace::Write("net.response", {{"url", entry.url}, {"status", response.status}, {"error", response.failure}});
    entry.done(std::move(response));
  }
};

class HttpClient::Worker {
public:
  // The inbox outlives the worker: the client, which joins the worker, is added after it.
  Worker(std::weak_ptr<State> state, MainThreadInbox& inbox)
      : _state(std::move(state)), _inbox(inbox), _multi(curl_multi_init()) {
    _thread = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(_mutex);
      _stop = true;
    }
    Wake();
    _thread.join();
    for (auto& [id, transfer] : _transfers) Release(*transfer);
    _transfers.clear();
    for (CURL* easy : _idle) curl_easy_cleanup(easy);
    curl_multi_cleanup(_multi);
  }

  void Add(std::uint64_t id, HttpRequest request) {
    {
      std::lock_guard lock(_mutex);
      _incoming.emplace_back(id, std::move(request));
    }
    Wake();
  }

  void Cancel(std::uint64_t id) {
    {
      std::lock_guard lock(_mutex);
      _cancelled.push_back(id);
    }
    Wake();
  }

private:
  // An idle worker waits on the condition, which wakes much faster than curl's poll does; a busy
  // one waits in curl's poll, which Add, Cancel and the destructor interrupt.
  void Wake() {
    _wake.notify_one();
    curl_multi_wakeup(_multi);
  }

  struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    std::string response;
    char error[CURL_ERROR_SIZE] = {};
  };

  void Run() {
    std::vector<std::pair<std::uint64_t, HttpRequest>> incoming;
    std::vector<std::uint64_t> cancelled;
    for (;;) {
      {
        std::unique_lock lock(_mutex);
        if (_transfers.empty()) {
          _wake.wait(lock, [this] { return _stop || !_incoming.empty() || !_cancelled.empty(); });
        }
        if (_stop) return;
        incoming.swap(_incoming);
        cancelled.swap(_cancelled);
      }
      for (std::uint64_t id : cancelled) Drop(id);
      cancelled.clear();
      for (auto& [id, request] : incoming) Start(id, std::move(request));
      incoming.clear();

      int running = 0;
      curl_multi_perform(_multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        void* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        Finish(*static_cast<Transfer*>(owner), message->data.result);
      }
      // Sleeps until a socket is ready, one of curl's own timers is due, or Add, Cancel or the
      // destructor wakes it.
      if (!_transfers.empty()) curl_multi_poll(_multi, nullptr, 0, 1000, nullptr);
    }
  }

  void Start(std::uint64_t id, HttpRequest request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->request = std::move(request);
    CURL* easy = nullptr;
    if (_idle.empty()) {
      easy = curl_easy_init();
    } else {
      easy = _idle.back();
      _idle.pop_back();
      curl_easy_reset(easy);
    }
    if (!easy) {
      Deliver(id, HttpResponse{0, {}, "could not set up an HTTP transfer"});
      return;
    }
    transfer->easy = easy;
    const HttpRequest& r = transfer->request;
    for (const auto& [name, value] : r.headers) {
      // "Name;" is curl's way of sending a header with an empty value as it is.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    }
    if (!HasHeader(r.headers, "Content-Type")) {
      transfer->headers = curl_slist_append(transfer->headers, "Content-Type: text/plain; charset=utf-8");
    }
    // curl would otherwise ask larger bodies to wait for "100 Continue", a pause of up to a
    // second with servers that never send it.
    if (!HasHeader(r.headers, "Expect")) transfer->headers = curl_slist_append(transfer->headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.options.connectTimeoutSeconds, 5.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(r.options.totalTimeoutSeconds, 15.0));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->response);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (curl_multi_add_handle(_multi, easy) != CURLM_OK) {
      Release(*transfer);
      Deliver(id, HttpResponse{0, {}, "could not start an HTTP transfer"});
      return;
    }
    _transfers.emplace(id, std::move(transfer));
  }

  void Finish(Transfer& transfer, CURLcode result) {
    HttpResponse response;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.response);
    if (result != CURLE_OK) {
      response.failure = transfer.error[0] ? transfer.error : curl_easy_strerror(result);
    } else if (response.status >= 400) {
      response.failure = "HTTP status " + std::to_string(response.status);
    }
    const std::uint64_t id = transfer.id;
    Drop(id);
    Deliver(id, std::move(response));
  }

  void Drop(std::uint64_t id) {
    auto found = _transfers.find(id);
    if (found == _transfers.end()) return;
    Release(*found->second);
    _transfers.erase(found);
  }

  void Release(Transfer& transfer) {
    if (transfer.easy) {
      curl_multi_remove_handle(_multi, transfer.easy);
      // A few handles are kept for the next requests: setting one up again costs more than
      // resetting it.
      if (_idle.size() < kIdleHandles) {
        _idle.push_back(transfer.easy);
      } else {
        curl_easy_cleanup(transfer.easy);
      }
      transfer.easy = nullptr;
    }
    curl_slist_free_all(transfer.headers);
    transfer.headers = nullptr;
  }

  void Deliver(std::uint64_t id, HttpResponse response) {
    _inbox.Post([state = _state, id, response = std::move(response)]() mutable {
      if (auto alive = state.lock()) alive->Complete(id, std::move(response));
    });
  }

  std::weak_ptr<State> _state;
  MainThreadInbox& _inbox;
  CURLM* _multi = nullptr;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::vector<std::pair<std::uint64_t, HttpRequest>> _incoming;
  std::vector<std::uint64_t> _cancelled;
  bool _stop = false;
  std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> _transfers;  // worker thread only
  static constexpr std::size_t kIdleHandles = 4;
  std::vector<CURL*> _idle;  // worker thread only
  std::thread _thread;
};

HttpClient& HttpClient::Current() {
  // The runtime owns the client, so the client and its worker go with the runtime.
  return Runtime::Current().Module<HttpClient>();
}

HttpClient::HttpClient() : _state(std::make_shared<State>()) {
  InitialiseCurlOnce();
  _worker = std::make_unique<Worker>(_state, MainThreadInbox::Current());
}

HttpClient::~HttpClient() {
  // The worker first: nothing it still posts can reach the state once the state is gone.
  _worker.reset();
}

namespace {

class SendHandle final : public IDisposable {
public:
  SendHandle(std::weak_ptr<void> state, std::function<bool()> isPending, std::function<void()> cancel)
      : _state(std::move(state)), _isPending(std::move(isPending)), _cancel(std::move(cancel)) {}
  void Dispose() override {
    if (_disposed) return;
    _disposed = true;
    if (!_state.expired() && _isPending()) _cancel();
    _isPending = nullptr;
    _cancel = nullptr;
  }
  bool IsDisposed() const override { return _disposed || _state.expired() || !_isPending(); }

private:
  std::weak_ptr<void> _state;
  std::function<bool()> _isPending;
  std::function<void()> _cancel;
  bool _disposed = false;
};

}  // namespace

Disposable HttpClient::Send(HttpRequest request, Completion done) {
  const std::uint64_t id = _state->nextId++;
  Trace::Write("net.request", {{"method", "POST"}, {"url", request.url}});
  _state->pending.emplace(id, State::Entry{std::move(done), request.url});
  const std::string problem = HeaderProblem(request.headers);
  if (problem.empty()) {
    _worker->Add(id, std::move(request));
  } else {
    // Through the inbox all the same, so the completion never runs inside this call.
    MainThreadInbox::Current().Post([state = std::weak_ptr<State>(_state), id, problem] {
      if (auto alive = state.lock()) alive->Complete(id, HttpResponse{0, {}, problem});
    });
  }
  std::weak_ptr<State> weak = _state;
  Worker* worker = _worker.get();
  return Disposable(std::make_shared<SendHandle>(
      weak, [weak, id] { auto s = weak.lock(); return s && s->pending.contains(id); },
      [weak, id, worker] {
        if (auto s = weak.lock()) {
          s->pending.erase(id);
          worker->Cancel(id);
        }
      }));
}

std::size_t HttpClient::Pending() const { return _state->pending.size(); }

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
