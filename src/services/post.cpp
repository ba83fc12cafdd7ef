#include "services/post.h"

#include <memory>
#include <utility>

#include "platform/net/http_client.h"

namespace BraskFramework::Network {

Post::Post(std::string url_, std::string postData_, std::map<std::string, std::string> headers_)
    : url(std::move(url_)), postData(std::move(postData_)), headers(std::move(headers_)) {}

Post::Post(std::string url_) : Post(std::move(url_), "0", {}) {}

void Post::Process() {
  // Into the storage of the last call's request, so a repeated call allocates nothing for it.
  _request.url.assign(url);
  _request.body.assign(postData);
  _request.headers.resize(headers.size());
  auto to = _request.headers.begin();
  for (const auto& [name, value] : headers) {
    to->first.assign(name);
    to->second.assign(value);
    ++to;
  }
  _request.options = options;
  // What RaiseOnNext and RaiseOnFail do, through a weak hold on the subject: the operation may be
  // gone by the time an answer comes, and a disposed subject delivers nothing. Completion is not
  // forwarded, so the stream stays open for further calls; the request cannot be called back, so
  // no handle is kept for it.
  std::weak_ptr<Engine::Rx::IObserver<std::string>> subject = requestSubject.AsObserver();
  Engine::Net::HttpClient::Current().Start(_request, [subject](Engine::Net::HttpResponse response) {
    auto target = subject.lock();
    if (!target) return;
    if (response.Succeeded()) {
      target->OnNext(response.body);
    } else {
      target->OnError(std::make_exception_ptr(
          Engine::Net::HttpError(response.status, response.failure, std::move(response.body))));
      target->OnCompleted();
    }
  });
}

std::string Post::ToString() const { return "HttpRequest: BraskFramework.Network.Post - url: " + url; }

}  // namespace BraskFramework::Network
