/*
 * Tracks HTTP requests from sending to completion, leaving the transfer itself to a platform
 * worker. Starting a request gives it an id, records its completion in the shared state and then
 * hands it to the worker, or, if its headers are unusable, posts a failure to the main-thread
 * inbox. Completing or disposing frees the record, and whichever comes first wins, because the
 * other then finds no entry under that id. Handles and inbox work hold the state weakly, so
 * neither keeps it alive after the client.
 */
#include "platform/net/http_requests.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/core/main_thread_inbox.h"
#include "platform/trace/trace.h"

namespace Engine::Net {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char above 127 may be,
           // hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool HasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameNameIgnoringCase(h.first, name); });
}

std::string HeaderProblem(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers) {
    if (name.empty()) return "a request header has no name";
    const auto breaks = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
    if (breaks(name) || breaks(value)) return "request header \"" + name + "\" contains a line break";
    // A header's name ends at its first colon, so name "a:b" with value "c" would be read as
    // header "a" with value "b: c".
    if (name.find(':') != std::string::npos) return "request header name \"" + name + "\" contains a colon";
  }
  return {};
}

std::string ShortenedText(std::string_view text) {
  constexpr std::size_t kWhole = 120;
  constexpr std::size_t kShown = 100;
  if (text.size() <= kWhole) return std::string(text);
  // Steps back over UTF-8 continuation bytes (10xxxxxx). With a three-byte character at bytes 99
  // to 101, byte 100 is a continuation, so the cut moves to 99 and the character is left out
  // whole.
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

void HttpClient::State::Remember(std::uint64_t id, const std::string& url, Completion done) {
  // Id 0 marks a free slot, so this looks for one to reuse before the list grows.
  Entry* slot = Find(0);
  if (!slot) slot = &pending.emplace_back();
  slot->id = id;
  slot->url.assign(url);
  slot->done = std::move(done);
}

HttpClient::State::Entry* HttpClient::State::Find(std::uint64_t id) {
  for (Entry& entry : pending) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

bool HttpClient::State::Forget(std::uint64_t id) {
  // Without the check for 0, Find would return a free slot as if it were a request in flight.
  Entry* entry = id == 0 ? nullptr : Find(id);
  if (!entry) return false;
  entry->id = 0;
  entry->done = nullptr;
  return true;
}

std::size_t HttpClient::State::Count() const {
  return static_cast<std::size_t>(std::count_if(pending.begin(), pending.end(), [](const Entry& e) { return e.id != 0; }));
}

void HttpClient::State::Complete(std::uint64_t id, HttpResponse response) {
  Entry* found = id == 0 ? nullptr : Find(id);
  if (!found) return;  // disposed meanwhile
  // Moved out and the slot freed before it runs: the completion may start another request, which
  // can take this slot or reallocate the list. Nothing may touch `found` after the call.
  Completion done = std::move(found->done);
  found->id = 0;
  found->done = nullptr;
  if (Trace::On()) {
    Trace::Write("net.response", {{"url", found->url},
                                  {"status", response.status},
                                  {"error", response.failure},
                                  {"text", ShortenedText(response.body)}});
  }
  done(std::move(response));
}

// Ends a request that has not finished: its completion is dropped and the worker stops the
// transfer. Harmless once the request is over or the client is gone.
class HttpClient::SendHandle final : public IDisposable {
public:
  SendHandle(std::weak_ptr<HttpClient::State> state, std::uint64_t id, HttpClient::Worker* worker)
      : _state(std::move(state)), _id(id), _worker(worker) {}
  void Dispose() override {
    if (_disposed) return;
    // Forget comes first and tells whether the request was still in flight, so the worker is not
    // asked to cancel one that has already completed.
    _disposed = true;
    // The worker lives as long as the state: the client ends both together.
    if (auto state = _state.lock(); state && state->Forget(_id)) CancelInWorker(*_worker, _id);
  }
  bool IsDisposed() const override {
    if (_disposed) return true;
    auto state = _state.lock();
    // Also true once the request has completed, since its entry is gone by then.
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
  // Ids count up from 1 and are not reused, so an old handle can't match a newer request that took
  // over its slot.
  const std::uint64_t id = _state->nextId++;
  Trace::Write("net.request", {{"method", "POST"}, {"url", request.url}});
  // Recorded before the worker or the inbox gets the id, so that Complete has an entry to find.
  _state->Remember(id, request.url, std::move(done));
  std::string problem = HeaderProblem(request.headers);
  if (problem.empty()) {
    AddToWorker(*_worker, id, request);
  } else {
    // Through the inbox all the same, so the completion never runs inside this call.
    MainThreadInbox::Current().Post([state = std::weak_ptr<State>(_state), id, problem = std::move(problem)]() mutable {
      if (auto alive = state.lock()) alive->Complete(id, HttpResponse{0, {}, std::move(problem)});
    });
  }
  return id;
}

std::size_t HttpClient::Pending() const { return _state->Count(); }

Rx::Observable<std::string> Post(HttpRequest request) {
  // The request is kept by value, so each subscription can send it anew; the handle from Send lets
  // unsubscribing stop the transfer.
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
