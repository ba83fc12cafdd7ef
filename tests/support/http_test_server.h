#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace TestSupport {

// A local HTTP server on a free port of 127.0.0.1, serving on its own thread while alive:
//   POST /echo      200, the request body back
//   POST /missing   404 "no such page"
//   POST /broken    500 "server broke"
//   POST /redirect  302 to /echo, body "moved"
//   POST /silent    answers nothing until the server is destroyed
//   POST /endless   200, a chunked body that never ends while the client reads
//   POST /huge      200 with a Content-Length of 1 GB, the body sent while the client reads
//   POST /drip      200 with a Content-Length of 1000, one byte every 50 ms
// It keeps the path, body and headers of the last request it received, and the client ports its
// requests came from (one port per connection).
class HttpTestServer {
public:
  // `keepOpenSeconds`: how long a connection may wait for its next request before the server
  // closes it.
  explicit HttpTestServer(time_t keepOpenSeconds = 5) {
    _server.set_keep_alive_timeout(keepOpenSeconds);
    _server.Post("/echo", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_content(request.body, "text/plain");
    });
    _server.Post("/missing", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.status = 404;
      response.set_content("no such page", "text/plain");
    });
    _server.Post("/broken", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.status = 500;
      response.set_content("server broke", "text/plain");
    });
    _server.Post("/redirect", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.status = 302;
      response.set_header("Location", "/echo");
      response.set_content("moved", "text/plain");
    });
    _server.Post("/silent", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      std::unique_lock lock(_mutex);
      _release.wait(lock, [this] { return _stopping; });
      response.status = 200;
    });
    _server.Post("/endless", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(16 << 10, 'e');
        return !Stopping() && sink.write(chunk.data(), chunk.size());
      });
    });
    _server.Post("/huge", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_content_provider(size_t{1} << 30, "text/plain", [this](size_t, size_t length, httplib::DataSink& sink) {
        const std::string chunk(std::min<size_t>(length, 16 << 10), 'h');
        return !Stopping() && sink.write(chunk.data(), chunk.size());
      });
    });
    _server.Post("/drip", [this](const httplib::Request& request, httplib::Response& response) {
      Record(request);
      response.set_content_provider(1000, "text/plain", [this](size_t, size_t, httplib::DataSink& sink) {
        std::unique_lock lock(_mutex);
        if (_release.wait_for(lock, std::chrono::milliseconds(50), [this] { return _stopping; })) return false;
        lock.unlock();
        return sink.write("d", 1);
      });
    });
    // Without it the answer's header and body wait on each other's acknowledgement (tens of ms).
    _server.set_tcp_nodelay(true);
    _port = _server.bind_to_any_port("127.0.0.1");
    // Bound means listening already: requests made before the thread runs wait in the backlog.
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // A stop() that comes before the thread has started listening is lost and the listen would
    // never end, so a server destroyed at once would hang its test: wait until it listens.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (_port > 0 && !_server.is_running() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  ~HttpTestServer() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _release.notify_all();
    _server.stop();
    _thread.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

  int Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
  }
  std::string LastPath() const {
    std::lock_guard lock(_mutex);
    return _lastPath;
  }
  std::string LastBody() const {
    std::lock_guard lock(_mutex);
    return _lastBody;
  }
  // The value of a header of the last request; "" when it had none.
  std::string LastHeader(const std::string& name) const {
    std::lock_guard lock(_mutex);
    auto found = _lastHeaders.find(name);
    return found == _lastHeaders.end() ? std::string() : found->second;
  }
  std::vector<int> ClientPorts() const {
    std::lock_guard lock(_mutex);
    return _clientPorts;
  }
  bool LastHadHeader(const std::string& name) const {
    std::lock_guard lock(_mutex);
    return _lastHeaders.count(name) > 0;
  }

  // An address where nothing listens: a port that was free a moment ago.
  static std::string RefusingUrl() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/echo";
  }

private:
  bool Stopping() const {
    std::lock_guard lock(_mutex);
    return _stopping;
  }
  void Record(const httplib::Request& request) {
    std::lock_guard lock(_mutex);
    ++_requests;
    _lastPath = request.path;
    _lastBody = request.body;
    _lastHeaders = request.headers;
    _clientPorts.push_back(request.remote_port);
  }

  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
  mutable std::mutex _mutex;
  std::condition_variable _release;
  bool _stopping = false;
  int _requests = 0;
  std::string _lastPath;
  std::string _lastBody;
  httplib::Headers _lastHeaders;
  std::vector<int> _clientPorts;
};

// A server on a free port of 127.0.0.1 that answers every request with the same bytes, written as
// they are (broken answers included), and then closes the connection.
class CannedAnswerServer {
public:
  explicit CannedAnswerServer(std::string answer) : _answer(std::move(answer)) {
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(_listener, 8) == 0 &&
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      _port = ntohs(address.sin_port);
    }
    _thread = std::thread([this] { Serve(); });
  }

  ~CannedAnswerServer() {
    // Wakes the accept with an error; the thread then sees the server is going.
    _stopping = true;
    ::shutdown(_listener, SHUT_RDWR);
    _thread.join();
    ::close(_listener);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
  void Serve() {
    while (!_stopping) {
      const int client = ::accept(_listener, nullptr, nullptr);
      if (client < 0) return;
      // The whole request is read first: closing on unread bytes would reset the connection and
      // the client might never see the answer.
      std::string request;
      char chunk[4096];
      std::size_t wanted = std::string::npos;
      while (request.size() < wanted) {
        timeval wait{2, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        request.append(chunk, static_cast<std::size_t>(got));
        const std::size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos && wanted == std::string::npos) {
          std::size_t bodyLength = 0;
          std::string lower = request.substr(0, end);
          for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          const std::size_t field = lower.find("\r\ncontent-length:");
          if (field != std::string::npos) bodyLength = std::strtoull(lower.c_str() + field + 17, nullptr, 10);
          wanted = end + 4 + bodyLength;
        }
      }
      ::send(client, _answer.data(), _answer.size(), MSG_NOSIGNAL);
      ::shutdown(client, SHUT_WR);
      ::close(client);
    }
  }

  std::string _answer;
  int _listener = -1;
  int _port = 0;
  std::atomic<bool> _stopping{false};
  std::thread _thread;
};

}  // namespace TestSupport
