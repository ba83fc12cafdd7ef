#pragma once

#include <map>
#include <string>

#include "platform/net/http.h"
#include "services/network_operation.h"

namespace BraskFramework::Network {

// An HTTP POST as an operation: each Process sends postData (as its UTF-8 bytes) to url with the
// headers, and the response text reaches the subscribers, the stream staying open for the
// responses of further Process calls; a failure (no whole answer, an answer past options'
// maxAnswerBytes, or status 4xx or 5xx) ends it with an Engine::Net::HttpError carrying the
// status, the failure text and the response text. A request
// cannot be called back once sent; what comes back after Dispose, or after the runtime has shut
// down, is dropped.
class Post final : public GameAssets::Scripts::Network::NetworkOperation<std::string> {
public:
  Post(std::string url, std::string postData, std::map<std::string, std::string> headers);
  // Sends the body "0" and no headers of its own.
  explicit Post(std::string url);

  void Process() override;
  // "HttpRequest: BraskFramework.Network.Post - url: <url>"
  std::string ToString() const override;

  std::string url;
  std::string postData;
  std::map<std::string, std::string> headers;
  // Time-outs of the requests sent from now on.
  Engine::Net::HttpOptions options;

private:
  Engine::Net::HttpRequest _request;  // what Process sends, kept for its storage
};

}  // namespace BraskFramework::Network
