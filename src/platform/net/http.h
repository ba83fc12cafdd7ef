#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/rx/observable.h"

namespace Engine::Net {

// Limits of one request. The defaults keep a dead or runaway server from holding a request, or
// the process's memory, for long.
struct HttpOptions {
  double connectTimeoutSeconds = 5.0;  // name lookup, connection and TLS set-up, real seconds
  double totalTimeoutSeconds = 15.0;   // the whole request, real seconds, however the answer comes
  std::size_t maxAnswerBytes = std::size_t{1} << 20;  // the answer's body; a larger one is an error
};

// Header names and values, sent in this order exactly as given.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string url;   // http:// or https:// only
  std::string body;  // bytes, sent as they are
  HttpHeaders headers;
  HttpOptions options;
};

struct HttpResponse {
  long status = 0;      // the HTTP status; 0 when no response came (refused, timed out)
  std::string body;     // what the server sent back, also with a 4xx or 5xx status; empty when no
                        // whole answer came or it was too large
  std::string failure;  // why the request failed; empty when it succeeded
  bool Succeeded() const { return failure.empty(); }
};

// A request that failed: the server answered 4xx or 5xx, no whole answer came (refused, timed
// out, cut off, even inside its headers) or the answer was larger than maxAnswerBytes. what() is
// the failure text.
class HttpError : public std::runtime_error {
public:
  HttpError(long status, const std::string& failure, std::string responseText)
      : std::runtime_error(failure), _status(status), _responseText(std::move(responseText)) {}
  long Status() const { return _status; }
  std::string Failure() const { return what(); }
  const std::string& ResponseText() const { return _responseText; }

private:
  long _status = 0;
  std::string _responseText;
};

// An HTTP POST as a stream: each subscription sends the request once and then delivers the
// response text followed by completion, or an HttpError. A status of 4xx or 5xx is an error, and
// so is an answer past options.maxAnswerBytes or one cut off (inside its headers too); redirects
// are not followed (a 3xx response is delivered as it is). TLS certificates and host names are
// verified. When the headers name no Content-Type, "text/plain; charset=utf-8" is sent.
// The request goes out through HttpClient (off the main thread but for writing it out on a kept
// open connection); notifications come on the main thread, in the inbox step of a later frame
// (after the scene step, before Start). Disposing the subscription first drops the result and
// stops the transfer.
Rx::Observable<std::string> Post(HttpRequest request);

}  // namespace Engine::Net
