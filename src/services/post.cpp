#include "services/post.h"

#include <memory>
#include <utility>


namespace BraskFramework::Network {

Post::Post(std::string url_, std::string postData_, std::map<std::string, std::string> headers_)
    : url(std::move(url_)), postData(std::move(postData_)), headers(std::move(headers_)) {}

Post::Post(std::string url_) : Post(std::move(url_), "0", {}) {}

void Post::Process() {
  Engine::Net::HttpRequest request;
  request.url = url;
  request.body = postData;
  request.headers.assign(headers.begin(), headers.end());
  request.options = options;
  // What RaiseOnNext and RaiseOnFail do, through a weak hold on the subject: the operation may be
  // gone by the time an answer comes, and a disposed subject delivers nothing. Completion is not
  // forwarded, so the stream stays open for further calls.
  std::weak_ptr<Engine::Rx::IObserver<std::string>> subject = requestSubject.AsObserver();
  Engine::Net::Post(std::move(request))
      .Subscribe(
          [subject](const std::string& text) {
            if (auto target = subject.lock()) target->OnNext(text);
          },
          [subject](std::exception_ptr error) {
            if (auto target = subject.lock()) {
              target->OnError(error);
              target->OnCompleted();
            }
          });
}

std::string Post::ToString() const { return "HttpRequest: BraskFramework.Network.Post - url: " + url; }

}  // namespace BraskFramework::Network
