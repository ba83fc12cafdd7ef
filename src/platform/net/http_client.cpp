// HTTP on the desktop: one curl multi handle driven by the main thread and one worker. The file is
// long because the worker's loop, curl's socket and timer callbacks and the request state they
// share under one lock read as one piece; what the browser's client shares with it is in
// http_requests.
#include "platform/net/http_client.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/main_thread_inbox.h"
#include "platform/core/runtime.h"
#include "platform/net/http_requests.h"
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

long Milliseconds(double seconds, double fallback) {
  // 0 means "no limit" to curl, so a limit always stays at least a millisecond.
  if (!(seconds > 0.0)) seconds = fallback;
  return std::max(1L, static_cast<long>(std::min(seconds, 86400.0) * 1000.0));
}

}  // namespace

// All transfers on one curl multi handle, driven through curl's socket interface by two threads
// that take turns under one lock: the main thread starts a request itself (on a reused connection
// curl writes it out there and then, so sending costs no thread wake-up), and the worker sleeps in
// epoll on curl's sockets and timer and does everything that follows: connecting, TLS, the rest
// of a large body, the answer, time-outs. Finished transfers go to the main-thread inbox.
class HttpClient::Worker {
public:
  // The inbox outlives the worker: the client, which joins the worker, is added after it.
  Worker(std::weak_ptr<State> state, MainThreadInbox& inbox)
      : _state(std::move(state)),
        _inbox(inbox),
        _multi(curl_multi_init()),
        _epoll(epoll_create1(EPOLL_CLOEXEC)),
        _wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (_multi && _epoll >= 0 && _wake >= 0) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = _wake;
      epoll_ctl(_epoll, EPOLL_CTL_ADD, _wake, &event);
      curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &Worker::OnSocket);
      curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
      curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &Worker::OnTimer);
      curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
      // Under the lock, so the worker, which takes it first, sees itself in _thread.
      std::lock_guard lock(_lock);
      _thread = std::thread([this] { Run(); });
    }
  }

  ~Worker() {
    {
      std::lock_guard lock(_lock);
      _stop = true;
    }
    Wake();
    if (_thread.joinable()) _thread.join();
    for (auto& transfer : _active) {
      curl_multi_remove_handle(_multi, transfer->easy);
      Release(*transfer);
    }
    for (auto& transfer : _spare) Release(*transfer);
    if (_multi) curl_multi_cleanup(_multi);
    if (_epoll >= 0) close(_epoll);
    if (_wake >= 0) close(_wake);
  }

  // Main thread.
  void Add(std::uint64_t id, const HttpRequest& request) {
    bool wake = false;
    {
      std::lock_guard lock(_lock);
      _unanswered.fetch_add(1);
      if (!_thread.joinable()) {
        Deliver(id, HttpResponse{0, {}, "could not set up the network thread"});
      } else {
        Start(id, request);
        // Adding the transfer made its timer due now: run it, which connects or, on a
        // connection kept open, sends the request.
        RunDueTimer();
        Collect();
        wake = WorkerMustWake();
      }
      _mainPosting.swap(_finished);
    }
    PostFinished(_mainPosting);
    if (wake) Wake();
  }

  // Main thread: see HttpClient::AwaitAnswers.
  bool AwaitAnswers(double seconds) {
    std::unique_lock lock(_lock);
    const auto limit = std::chrono::duration<double>(std::clamp(seconds, 0.0, 86400.0));
    _awaiting.store(true);
    const bool answered = _allAnswered.wait_for(lock, limit, [this] { return _unanswered.load() == 0; });
    _awaiting.store(false);
    return answered;
  }

  // Main thread.
  void Cancel(std::uint64_t id) {
    bool wake = false;
    {
      std::lock_guard lock(_lock);
      if (Drop(id)) _unanswered.fetch_sub(1);
      wake = WorkerMustWake();
    }
    if (wake) Wake();
  }

private:
  using Clock = std::chrono::steady_clock;

  struct Finished {
    std::uint64_t id;
    HttpResponse response;
  };

  struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpHeaders sentHeaders;  // what `headers` was made from, to reuse it for the same headers
    std::string body;
    std::string response;
    std::size_t answerLimit = 0;  // bytes of the answer's body kept at most
    bool tooLarge = false;        // the answer went past answerLimit; the transfer was stopped
    bool headersEnded = false;    // the blank line after the last status line's headers came
    char error[CURL_ERROR_SIZE] = {};
  };

  // Keeps the answer's body up to the limit; past it, stops the transfer (curl ends it with a
  // write error), so an endless or huge answer costs at most the limit.
  static size_t AppendBody(char* data, size_t size, size_t count, void* owner) {
    auto& transfer = *static_cast<Transfer*>(owner);
    const std::size_t bytes = size * count;
    if (bytes > transfer.answerLimit - transfer.response.size()) {
      transfer.tooLarge = true;
      return 0;
    }
    transfer.response.append(data, bytes);
    return bytes;
  }

  // Sees each header line: an answer whose headers never end with their blank line was cut off,
  // however good its status line looked. A later status line (after a 1xx) starts over.
  static size_t SeeHeader(char* data, size_t size, size_t count, void* owner) {
    auto& transfer = *static_cast<Transfer*>(owner);
    const std::string_view line(data, size * count);
    if (line == "\r\n" || line == "\n") {
      transfer.headersEnded = true;
    } else if (line.starts_with("HTTP/")) {
      transfer.headersEnded = false;
    }
    return size * count;
  }

  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(_wake, &one, sizeof one);
  }

  // A socket in the epoll set, and whether curl still wants to hear of it.
  struct Watched {
    curl_socket_t socket;
    std::uint32_t events;
    bool wanted;
  };

  Watched* FindWatched(curl_socket_t socket) {
    for (Watched& watched : _watched) {
      if (watched.socket == socket) return &watched;
    }
    return nullptr;
  }

  // Registers or changes a socket; a number curl closed meanwhile left the set by itself.
  bool Watch(curl_socket_t socket, std::uint32_t events, bool known) {
    epoll_event event{};
    event.events = events;
    event.data.fd = socket;
    if (known && epoll_ctl(_epoll, EPOLL_CTL_MOD, socket, &event) == 0) return true;
    if (epoll_ctl(_epoll, EPOLL_CTL_ADD, socket, &event) == 0) return true;
    return errno == EEXIST && epoll_ctl(_epoll, EPOLL_CTL_MOD, socket, &event) == 0;
  }

  // curl says which of its sockets to watch for what (lock held); epoll_ctl may be called while
  // the worker waits, and the wait sees the change at once. A socket curl no longer watches, a
  // connection kept open between requests, stays in the set listening for input, which saves a
  // removal now and a new registration for the next request; if the server closes it meanwhile,
  // the worker drops it then.
  static int OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*) {
    auto& worker = *static_cast<Worker*>(self);
    Watched* watched = worker.FindWatched(socket);
    if (what == CURL_POLL_REMOVE) {
      if (!watched) return 0;
      watched->wanted = false;
      if (watched->events != EPOLLIN) {
        watched->events = EPOLLIN;
        if (!worker.Watch(socket, EPOLLIN, true)) worker.Unwatch(socket);
      }
      return 0;
    }
    const std::uint32_t events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
    if (!watched) watched = &worker._watched.emplace_back(Watched{socket, 0, false});
    // Registered again when it was unwanted: its number may belong to a new socket by now.
    if ((!watched->wanted || watched->events != events) && !worker.Watch(socket, events, watched->events != 0)) {
      // Not watched, the transfer on it ends with its time-out.
      worker.Unwatch(socket);
      return 0;
    }
    watched->events = events;
    watched->wanted = true;
    return 0;
  }

  void Unwatch(curl_socket_t socket) {
    epoll_ctl(_epoll, EPOLL_CTL_DEL, socket, nullptr);
    std::erase_if(_watched, [socket](const Watched& w) { return w.socket == socket; });
  }

  // curl asks to be called when `milliseconds` have passed (-1: no timer). Always called with
  // the lock held.
  static int OnTimer(CURLM*, long milliseconds, void* self) {
    auto& worker = *static_cast<Worker*>(self);
    if (milliseconds < 0) {
      worker._due.reset();
    } else {
      worker._due = Clock::now() + std::chrono::milliseconds(milliseconds);
    }
    return 0;
  }

  // Lock held, on the main thread after its work with curl: whether curl's timer is now due
  // before the worker's wait ends, so the worker must be woken to sleep less.
  bool WorkerMustWake() const { return _due && *_due < _sleepsUntil; }

  void Run() {
    std::array<epoll_event, 16> events{};
    std::vector<Finished> posting;
    std::unique_lock lock(_lock);
    while (!_stop) {
      // Never longer than a second: then a request the main thread starts meanwhile, whose
      // time-outs lie further ahead, need not wake the worker at all.
      const Clock::time_point now = Clock::now();
      _sleepsUntil = std::min(_due.value_or(Clock::time_point::max()), now + kLongestWait);
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(_sleepsUntil - now).count();
      const int wait = static_cast<int>(std::max<std::int64_t>(left, 0));
      posting.swap(_finished);
      lock.unlock();
      // Outside the lock: the main thread, seeing an answer, may send the next request at once,
      // and must not find the lock still held then.
      PostFinished(posting);
      const int ready = epoll_wait(_epoll, events.data(), static_cast<int>(events.size()), wait);
      lock.lock();
      if (_stop) break;
      for (int i = 0; i < ready; ++i) {
        const int fd = events[static_cast<std::size_t>(i)].data.fd;
        if (fd == _wake) {
          std::uint64_t count = 0;
          [[maybe_unused]] const auto read = ::read(_wake, &count, sizeof count);
          continue;
        }
        const Watched* watched = FindWatched(fd);
        if (!watched || !watched->wanted) {
          // A kept-open connection the server closed or wrote to between requests: curl finds
          // out when it next looks at it; until then it must not keep waking the worker.
          Unwatch(fd);
          continue;
        }
        const std::uint32_t flags = events[static_cast<std::size_t>(i)].events;
        int mask = 0;
        if (flags & EPOLLIN) mask |= CURL_CSELECT_IN;
        if (flags & EPOLLOUT) mask |= CURL_CSELECT_OUT;
        if (flags & (EPOLLERR | EPOLLHUP)) mask |= CURL_CSELECT_ERR;
        int running = 0;
        curl_multi_socket_action(_multi, fd, mask, &running);
      }
      RunDueTimer();
      Collect();
    }
  }

  // Lock held.
  void RunDueTimer() {
    // A few rounds at most: each may set a new timer that is due at once.
    for (int round = 0; round < 4 && _due && *_due <= Clock::now(); ++round) {
      _due.reset();
      int running = 0;
      curl_multi_socket_action(_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
  }

  // Lock held.
  void Collect() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      void* owner = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
      Finish(*static_cast<Transfer*>(owner), message->data.result);
    }
  }

  // A kept transfer, or a new one with the options every request has. Each request then sets
  // the options that depend on it, the same ones every time, so nothing of an earlier request
  // stays; the connection it used stays in the multi handle's cache for the next request to the
  // same server.
  std::unique_ptr<Transfer> TakeTransfer() {
    if (!_spare.empty()) {
      std::unique_ptr<Transfer> transfer = std::move(_spare.back());
      _spare.pop_back();
      transfer->response.clear();
      transfer->tooLarge = false;
      transfer->headersEnded = false;
      transfer->error[0] = '\0';
      return transfer;
    }
    auto transfer = std::make_unique<Transfer>();
    CURL* easy = transfer->easy = curl_easy_init();
    if (!easy) return nullptr;
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &SeeHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    return transfer;
  }

  // Lock held.
  void Start(std::uint64_t id, const HttpRequest& r) {
    std::unique_ptr<Transfer> transfer = TakeTransfer();
    if (!transfer) {
      Deliver(id, HttpResponse{0, {}, "could not set up an HTTP transfer"});
      return;
    }
    transfer->id = id;
    // Copied into the storage of a kept transfer: no allocation once it is large enough. curl
    // reads the body from here while it sends.
    transfer->body.assign(r.body);
    // A game sends the same headers again and again: the list curl sends is made once for them.
    if (!transfer->headers || transfer->sentHeaders != r.headers) {
      curl_slist_free_all(transfer->headers);
      transfer->headers = nullptr;
      std::string line;
      for (const auto& [name, value] : r.headers) {
        // "Name;" is curl's way of sending a header with an empty value as it is.
        line.assign(name);
        line.append(value.empty() ? ";" : ": ");
        line.append(value);
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
      }
      if (!HasHeader(r.headers, "Content-Type")) {
        transfer->headers = curl_slist_append(transfer->headers, "Content-Type: text/plain; charset=utf-8");
      }
      // curl would otherwise ask larger bodies to wait for "100 Continue", a pause of up to a
      // second with servers that never send it.
      if (!HasHeader(r.headers, "Expect")) transfer->headers = curl_slist_append(transfer->headers, "Expect:");
      transfer->sentHeaders = r.headers;
    }

    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    // POSTFIELDS first: setting it resets the size, which a POST of raw bytes gives after it.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.options.connectTimeoutSeconds, 5.0));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(r.options.totalTimeoutSeconds, 15.0));
    transfer->answerLimit = r.options.maxAnswerBytes;
    // A Content-Length past the limit is refused before any of the body comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<std::size_t>(
                                                          r.options.maxAnswerBytes, std::numeric_limits<curl_off_t>::max())));
    _active.push_back(std::move(transfer));
    if (curl_multi_add_handle(_multi, easy) != CURLM_OK) {
      std::unique_ptr<Transfer> failed = std::move(_active.back());
      _active.pop_back();
      Recycle(std::move(failed));
      Deliver(id, HttpResponse{0, {}, "could not start an HTTP transfer"});
    }
  }

  // Lock held.
  void Finish(Transfer& transfer, CURLcode result) {
    HttpResponse response;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.response);
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
      response.failure = "the answer is larger than " + std::to_string(transfer.answerLimit) + " bytes";
    } else if (result != CURLE_OK) {
      response.failure = transfer.error[0] ? transfer.error : curl_easy_strerror(result);
    } else if (!transfer.headersEnded) {
      response.status = 0;
      response.failure = "the answer ended inside its headers";
    } else if (response.status >= 400) {
      response.failure = "HTTP status " + std::to_string(response.status);
    }
    // Part of an answer is not the answer: none of it is handed on.
    if (transfer.tooLarge || result != CURLE_OK || !transfer.headersEnded) response.body.clear();
    const std::uint64_t id = transfer.id;
    Drop(id);
    Deliver(id, std::move(response));
  }

  // Lock held. Whether the transfer was still running.
  bool Drop(std::uint64_t id) {
    for (auto it = _active.begin(); it != _active.end(); ++it) {
      if ((*it)->id != id) continue;
      std::unique_ptr<Transfer> transfer = std::move(*it);
      _active.erase(it);
      curl_multi_remove_handle(_multi, transfer->easy);
      Recycle(std::move(transfer));
      return true;
    }
    return false;
  }

  // A few transfers are kept, with their easy handles, for the next requests: setting one up
  // again costs more than resetting it.
  void Recycle(std::unique_ptr<Transfer> transfer) {
    transfer->body.clear();
    if (_spare.size() < kSpareTransfers) {
      _spare.push_back(std::move(transfer));
    } else {
      Release(*transfer);
    }
  }

  static void Release(Transfer& transfer) {
    if (transfer.easy) curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
    curl_slist_free_all(transfer.headers);
    transfer.headers = nullptr;
  }

  // Lock held: the result is posted to the inbox once the lock is let go.
  void Deliver(std::uint64_t id, HttpResponse response) { _finished.push_back({id, std::move(response)}); }

  // Lock not held; `finished` is the caller's own (taken out under the lock).
  void PostFinished(std::vector<Finished>& finished) {
    if (finished.empty()) return;
    for (Finished& done : finished) {
      _inbox.Post([state = _state, id = done.id, response = std::move(done.response)]() mutable {
        if (auto alive = state.lock()) alive->Complete(id, std::move(response));
      });
    }
    const std::size_t count = finished.size();
    finished.clear();
    // Counted once in the inbox, so a wait that ends leaves every answer for the next inbox
    // step. The lock is only taken when the main thread waits, to wake it.
    if (_unanswered.fetch_sub(count) == count && _awaiting.load()) {
      std::lock_guard lock(_lock);
      _allAnswered.notify_all();
    }
  }

  static constexpr std::size_t kSpareTransfers = 4;
  static constexpr std::chrono::seconds kLongestWait{1};

  std::weak_ptr<State> _state;
  MainThreadInbox& _inbox;
  CURLM* _multi = nullptr;
  int _epoll = -1;
  int _wake = -1;  // an eventfd in the epoll set: written to wake the worker
  // Everything below, and every call on the multi handle, under this lock.
  std::mutex _lock;
  bool _stop = false;
  std::optional<Clock::time_point> _due;         // curl's timer
  Clock::time_point _sleepsUntil;                // when the worker's wait ends at the latest
  std::vector<Finished> _finished;     // results not yet posted to the inbox
  std::vector<Finished> _mainPosting;  // main thread only: what Add posts
  // Added and neither posted to the inbox nor cancelled; changed under the lock or, once results
  // are posted, without it.
  std::atomic<std::size_t> _unanswered{0};
  std::atomic<bool> _awaiting{false};  // the main thread waits in AwaitAnswers
  std::condition_variable _allAnswered;
  std::vector<std::unique_ptr<Transfer>> _active;
  std::vector<std::unique_ptr<Transfer>> _spare;
  std::vector<Watched> _watched;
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

bool HttpClient::AwaitAnswers(double seconds) { return _worker->AwaitAnswers(seconds); }

void HttpClient::AddToWorker(Worker& worker, std::uint64_t id, const HttpRequest& request) { worker.Add(id, request); }
void HttpClient::CancelInWorker(Worker& worker, std::uint64_t id) { worker.Cancel(id); }


}  // namespace Engine::Net
