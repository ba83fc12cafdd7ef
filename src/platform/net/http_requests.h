#pragma once
// What both HTTP clients (curl on the desktop, fetch in the browser) share: the checks of a
// request's headers, the short form of an answer the trace shows, and the requests in flight,
// whose completions run once, in the frame their answer reaches the main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_client.h"

namespace Engine::Net {

// Whether a header of that name (in any case) is among the request's.
bool HasHeader(const HttpHeaders& headers, std::string_view name);
// Why the headers cannot be sent, or empty: a header with a line break would smuggle further
// headers (or a second request) into this one.
std::string HeaderProblem(const HttpHeaders& headers);
// Response text as the trace shows it: whole up to 120 bytes, else its first 100 bytes (cut at a
// character boundary), "..." and its length, so a large answer stays one short line.
std::string ShortenedText(std::string_view text);

struct HttpClient::State {
  // A request whose completion has not run; id 0 marks a free slot. Few requests are in flight
  // at once, so a list whose slots (and their url storage) are reused beats a map that makes a
  // node for each.
  struct Entry {
    std::uint64_t id = 0;
    std::string url;  // for the trace
    Completion done;
  };
  std::vector<Entry> pending;
  std::uint64_t nextId = 1;

  void Remember(std::uint64_t id, const std::string& url, Completion done);
  Entry* Find(std::uint64_t id);
  // False when the request is not in flight (over, or never made).
  bool Forget(std::uint64_t id);
  std::size_t Count() const;
  // Runs the request's completion once, with a net.response line first; nothing for a request
  // disposed meanwhile.
  void Complete(std::uint64_t id, HttpResponse response);
};

}  // namespace Engine::Net
