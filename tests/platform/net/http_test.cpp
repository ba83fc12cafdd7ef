#include "platform/net/http.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/net/http_client.h"
#include "platform/trace/trace.h"
#include "support/http_test_server.h"
#include "support/runtime_fixture.h"

using ::testing::HasSubstr;
using namespace Engine;
using TestSupport::HttpTestServer;

namespace {

// What one subscription to a request saw, and on which thread and frame.
struct Outcome {
  std::vector<std::string> values;
  std::optional<long> errorStatus;
  std::string errorText;
  std::string errorBody;
  bool completed = false;
  std::thread::id thread;
  std::int64_t frame = -1;

  bool Ended() const { return completed || errorStatus.has_value(); }
};

// The server is a base so that it outlives the runtime: the client's connections close first, and
// the server need not wait for them to time out.
struct WithServer {
  HttpTestServer server;
};

class Http : public WithServer, public TestSupport::RuntimeTest {
protected:
  Disposable Watch(Net::HttpRequest request, Outcome& outcome) {
    return Net::Post(std::move(request))
        .Subscribe(
            [this, &outcome](const std::string& text) {
              outcome.values.push_back(text);
              outcome.thread = std::this_thread::get_id();
              outcome.frame = runtime.GetClock().frameCount;
            },
            [&outcome](std::exception_ptr error) {
              try {
                std::rethrow_exception(error);
              } catch (const Net::HttpError& e) {
                outcome.errorStatus = e.Status();
                outcome.errorText = e.Failure();
                outcome.errorBody = e.ResponseText();
              }
            },
            [&outcome] { outcome.completed = true; });
  }

  // Runs frames until the condition holds or five real seconds have passed.
  template <class Condition>
  bool RunUntil(Condition condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  Net::HttpRequest To(const std::string& path, std::string body = "hello") {
    Net::HttpRequest request;
    request.url = server.Url(path);
    request.body = std::move(body);
    return request;
  }
};

TEST_F(Http, AResponseComesOnTheMainThreadInALaterFrameThenCompletes) {
  Outcome outcome;
  const std::int64_t sentIn = runtime.GetClock().frameCount;
  Disposable handle = Watch(To("/echo", "héllo"), outcome);
  EXPECT_TRUE(outcome.values.empty()) << "delivered inside Subscribe";
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_EQ(outcome.values, std::vector<std::string>{"héllo"});
  EXPECT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.thread, std::this_thread::get_id());
  EXPECT_GT(outcome.frame, sentIn);
  EXPECT_EQ(server.LastBody(), "héllo");
  EXPECT_EQ(Net::HttpClient::Current().Pending(), 0u);
}

TEST_F(Http, WithoutAContentTypeTheBodyIsSentAsUtf8TextOtherwiseTheHeadersAsGiven) {
  Outcome plain;
  Disposable first = Watch(To("/echo"), plain);
  ASSERT_TRUE(RunUntil([&] { return plain.Ended(); }));
  EXPECT_EQ(server.LastHeader("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_FALSE(server.LastHadHeader("Expect"));

  Net::HttpRequest request = To("/echo", "{}");
  request.headers = {{"content-type", "application/json"}, {"X-Token", "abc"}};
  Outcome json;
  Disposable second = Watch(request, json);
  ASSERT_TRUE(RunUntil([&] { return json.Ended(); }));
  EXPECT_EQ(json.errorText, "");
  EXPECT_EQ(server.LastHeader("Content-Type"), "application/json");
  EXPECT_EQ(server.LastHeader("X-Token"), "abc");
}

struct StatusCase {
  const char* name;
  const char* path;
  long status;
  const char* body;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class HttpStatus : public Http, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(HttpStatus, IsAnErrorWithTheStatusTheFailureAndTheResponseText) {
  const StatusCase& c = GetParam();
  Outcome outcome;
  Disposable handle = Watch(To(c.path), outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_TRUE(outcome.values.empty());
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.errorStatus, c.status);
  EXPECT_THAT(outcome.errorText, HasSubstr(std::to_string(c.status)));
  EXPECT_EQ(outcome.errorBody, c.body);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpStatus,
                         ::testing::Values(StatusCase{"NotFound", "/missing", 404, "no such page"},
                                           StatusCase{"ServerError", "/broken", 500, "server broke"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A game posts to the same server again and again: later requests go over the connection the
// first one opened, as a kept-open connection does.
TEST_F(Http, RequestsOneAfterAnotherKeepTheirConnection) {
  for (int i = 0; i < 3; ++i) {
    Outcome outcome;
    Disposable handle = Watch(To("/echo", "round " + std::to_string(i)), outcome);
    ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
    EXPECT_EQ(outcome.values, std::vector<std::string>{"round " + std::to_string(i)});
  }
  const std::vector<int> ports = server.ClientPorts();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[1], ports[0]);
  EXPECT_EQ(ports[2], ports[0]);
}

// A server that closes a kept-open connection between requests: the next request notices and
// opens a new one. The server keeps a connection open for one second (with none it could close a
// new connection before its first request arrived), and the test waits past that.
TEST(HttpReconnect, AfterTheServerClosedTheConnectionTheNextRequestOpensANewOne) {
  HttpTestServer server(/*keepOpenSeconds=*/1);
  Runtime runtime;
  HeadlessDriver driver(runtime);
  std::vector<std::string> values;
  for (int i = 0; i < 3; ++i) {
    Net::HttpRequest request;
    request.url = server.Url("/echo");
    request.body = "again " + std::to_string(i);
    Net::Post(request).Subscribe([&values](const std::string& text) { values.push_back(text); });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (values.size() < static_cast<std::size_t>(i + 1) && std::chrono::steady_clock::now() < give_up) {
      driver.RunFrames(1);
    }
    // Time for the server to close the connection, and for the network thread to see it close.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    driver.RunFrames(1);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"again 0", "again 1", "again 2"}));
  const std::vector<int> ports = server.ClientPorts();
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_NE(ports[1], ports[0]);
  EXPECT_NE(ports[2], ports[1]);
}

// Requests sent in one frame are all in flight together and each gets its own answer.
TEST_F(Http, RequestsSentTogetherEachGetTheirOwnAnswer) {
  constexpr int kCount = 8;
  std::vector<Outcome> outcomes(kCount);
  std::vector<Disposable> handles;
  for (int i = 0; i < kCount; ++i) handles.push_back(Watch(To("/echo", "body " + std::to_string(i)), outcomes[i]));
  ASSERT_TRUE(RunUntil([&] {
    return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.Ended(); });
  }));
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(outcomes[i].values, std::vector<std::string>{"body " + std::to_string(i)});
  EXPECT_EQ(Net::HttpClient::Current().Pending(), 0u);
}

// A scripted run waits for its answers: once the wait is over the answer is in the inbox and the
// next frame delivers it; a server that never answers ends the wait at its limit instead.
TEST_F(Http, AwaitingAnswersLeavesThemForTheNextFrameOrGivesUpAtTheLimit) {
  Outcome answered;
  Disposable first = Watch(To("/echo", "waited"), answered);
  ASSERT_TRUE(Net::HttpClient::Current().AwaitAnswers(5.0));
  EXPECT_TRUE(answered.values.empty()) << "delivered inside the wait";
  Frames(1);
  EXPECT_EQ(answered.values, std::vector<std::string>{"waited"});

  Outcome silent;
  Disposable second = Watch(To("/silent"), silent);
  EXPECT_FALSE(Net::HttpClient::Current().AwaitAnswers(0.1));
  second.Dispose();
  // A disposed request is no longer waited for.
  EXPECT_TRUE(Net::HttpClient::Current().AwaitAnswers(0.0));
}

TEST_F(Http, ARedirectIsNotFollowed) {
  Outcome outcome;
  Disposable handle = Watch(To("/redirect"), outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_EQ(outcome.values, std::vector<std::string>{"moved"});
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_EQ(server.LastPath(), "/redirect");
}

TEST_F(Http, AServerThatNeverAnswersTimesOut) {
  Net::HttpRequest request = To("/silent");
  request.options.totalTimeoutSeconds = 0.2;
  Outcome outcome;
  Disposable handle = Watch(request, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_EQ(outcome.errorStatus, 0);
  EXPECT_THAT(outcome.errorText, HasSubstr("timed out"));
}

TEST_F(Http, ARefusedConnectionIsAnErrorWithoutStatus) {
  Net::HttpRequest request;
  request.url = HttpTestServer::RefusingUrl();
  Outcome outcome;
  Disposable handle = Watch(request, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_EQ(outcome.errorStatus, 0);
  EXPECT_FALSE(outcome.errorText.empty());
}

TEST_F(Http, ALargeBodyGoesAndComesBackWhole) {
  std::string body(4 << 20, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  Net::HttpRequest request = To("/echo", body);
  request.options.maxAnswerBytes = body.size();
  Outcome outcome;
  Disposable handle = Watch(request, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  ASSERT_EQ(outcome.values.size(), 1u);
  EXPECT_TRUE(outcome.values[0] == body) << "came back with " << outcome.values[0].size() << " bytes";
}

// Answers that are not whole or not small enough fail, with the process's memory and time bounded
// by the request's limits, and hand on none of what came.
struct BadAnswerCase {
  const char* name;
  const char* path;    // on the test server, or
  const char* canned;  // bytes a server writes back before closing
  std::size_t maxAnswerBytes;
  double totalTimeoutSeconds;
  long status;
  const char* failure;
};
void PrintTo(const BadAnswerCase& c, std::ostream* os) { *os << c.name; }

class HttpBadAnswer : public Http, public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(HttpBadAnswer, FailsWithinTheLimits) {
  const BadAnswerCase& c = GetParam();
  std::optional<TestSupport::CannedAnswerServer> canned;
  if (c.canned) canned.emplace(c.canned);
  Net::HttpRequest request = To(c.path);
  if (canned) request.url = canned->Url(c.path);
  request.options.maxAnswerBytes = c.maxAnswerBytes;
  request.options.totalTimeoutSeconds = c.totalTimeoutSeconds;
  Outcome outcome;
  Disposable handle = Watch(request, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_TRUE(outcome.values.empty());
  EXPECT_EQ(outcome.errorStatus, c.status);
  EXPECT_THAT(outcome.errorText, HasSubstr(c.failure));
  EXPECT_EQ(outcome.errorBody, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpBadAnswer,
    ::testing::Values(
        BadAnswerCase{"EndlessChunkedBody", "/endless", nullptr, 1 << 20, 15.0, 200, "the answer is larger than 1048576 bytes"},
        BadAnswerCase{"ContentLengthPastTheLimit", "/huge", nullptr, 1 << 20, 15.0, 200, "the answer is larger than 1048576 bytes"},
        BadAnswerCase{"OneBytePastASmallLimit", "/echo", nullptr, 4, 15.0, 200, "the answer is larger than 4 bytes"},
        BadAnswerCase{"SlowBodyPastTheTotalTime", "/drip", nullptr, 1 << 20, 0.3, 200, "timed out"},
        BadAnswerCase{"CutInsideItsHeaders", "/x", "HTTP/1.1 200 OK\r\nContent-Le", 1 << 20, 15.0, 0, "the answer ended inside its headers"},
        BadAnswerCase{"CutAfterItsStatusLine", "/x", "HTTP/1.1 200 OK\r\n", 1 << 20, 15.0, 0, "the answer ended inside its headers"},
        BadAnswerCase{"ClosedWithoutAnswer", "/x", "", 1 << 20, 15.0, 0, "Empty reply"}),
    [](const auto& param) { return std::string(param.param.name); });

// The limit is on the answer's body: one just as large passes whole.
TEST_F(Http, AnAnswerAsLargeAsTheLimitComesWhole) {
  Net::HttpRequest request = To("/echo", "hello");
  request.options.maxAnswerBytes = 5;
  Outcome outcome;
  Disposable handle = Watch(request, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_EQ(outcome.values, std::vector<std::string>{"hello"});
  EXPECT_EQ(outcome.errorText, "");
}

struct RefusedCase {
  const char* name;
  std::string url;
  Net::HttpHeaders headers;
  const char* failure;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class HttpRefused : public Http, public ::testing::WithParamInterface<RefusedCase> {};

// Requests that would do something else than one plain POST fail before reaching any server.
TEST_P(HttpRefused, FailsWithoutReachingTheServer) {
  const RefusedCase& c = GetParam();
  Net::HttpRequest request;
  request.url = c.url.empty() ? server.Url("/echo") : c.url;
  request.headers = c.headers;
  Outcome outcome;
  Disposable handle = Watch(request, outcome);
  ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
  EXPECT_EQ(outcome.errorStatus, 0);
  EXPECT_THAT(outcome.errorText, HasSubstr(c.failure));
  EXPECT_EQ(server.Requests(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRefused,
    ::testing::Values(RefusedCase{"LineBreakInAValue", "", {{"X-A", "1\r\nX-B: 2"}}, "line break"},
                      RefusedCase{"LineBreakInAName", "", {{"X-A\nX-B", "1"}}, "line break"},
                      RefusedCase{"ColonInAName", "", {{"X-A: 1", "2"}}, "colon"},
                      RefusedCase{"FileUrl", "file:///etc/hostname", {}, "file"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Http, DisposingBeforeTheAnswerDropsItAndEndsTheTransfer) {
  Outcome outcome;
  Disposable handle = Watch(To("/silent"), outcome);
  ASSERT_TRUE(RunUntil([&] { return server.Requests() == 1; }));
  handle.Dispose();
  EXPECT_EQ(Net::HttpClient::Current().Pending(), 0u);
  Frames(5);
  EXPECT_TRUE(outcome.values.empty());
  EXPECT_FALSE(outcome.Ended());
}

// Request bodies are never traced; the answer's text is, shortened to one short line: cut at a
// character boundary, with its length.
TEST_F(Http, RequestsAndTheirResultsAreTracedWithTheAnswerShortened) {
  std::string accents = "a";
  for (int i = 0; i < 100; ++i) accents += "é";
  std::string shownAccents = "a";
  for (int i = 0; i < 49; ++i) shownAccents += "é";
  struct Case {
    std::string path;
    std::string body;
    std::string fields;  // of the net.response line, after the url
  };
  const std::vector<Case> cases = {
      {"/echo", "short answer", R"("status":200,"error":"","text":"short answer"})"},
      {"/missing", "x", R"("status":404,"error":"HTTP status 404","text":"no such page"})"},
      {"/echo", std::string(120, 'y'), R"("status":200,"error":"","text":")" + std::string(120, 'y') + "\"}"},
      {"/echo", std::string(300, 'z'), R"("status":200,"error":"","text":")" + std::string(100, 'z') + R"x(... (300 bytes)"})x"},
      {"/echo", accents, R"("status":200,"error":"","text":")" + shownAccents + R"x(... (201 bytes)"})x"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    {
      TraceSession session(out);
      Outcome outcome;
      Disposable handle = Watch(To(c.path, c.body), outcome);
      ASSERT_TRUE(RunUntil([&] { return outcome.Ended(); }));
    }
    const std::string trace = out.str();
    SCOPED_TRACE(c.path + " with " + std::to_string(c.body.size()) + " bytes");
    EXPECT_THAT(trace, HasSubstr("\"kind\":\"net.request\",\"method\":\"POST\",\"url\":\"" + server.Url(c.path) + "\"}"));
    EXPECT_THAT(trace, HasSubstr("\"kind\":\"net.response\",\"url\":\"" + server.Url(c.path) + "\"," + c.fields));
  }
}

TEST(HttpShutdown, ARequestInFlightWhenTheRuntimeGoesIsDroppedWithoutHarm) {
  HttpTestServer server;
  Outcome outcome;
  {
    Runtime runtime;
    Net::HttpRequest request;
    request.url = server.Url("/silent");
    Net::Post(request).Subscribe([&outcome](const std::string& text) { outcome.values.push_back(text); },
                                 [&outcome](std::exception_ptr) { outcome.errorStatus = -1; });
    Net::HttpRequest echo;
    echo.url = server.Url("/echo");
    Net::Post(echo).Subscribe([&outcome](const std::string& text) { outcome.values.push_back(text); });
    // The echo's answer is on its way to the inbox, or there already, when the runtime goes.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.Requests() < 2 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_TRUE(outcome.values.empty());
  EXPECT_FALSE(outcome.errorStatus.has_value());
  // A new runtime gets a client of its own that works.
  Runtime again;
  HeadlessDriver driver(again);
  Net::HttpRequest request;
  request.url = server.Url("/echo");
  request.body = "again";
  Net::Post(request).Subscribe([&outcome](const std::string& text) { outcome.values.push_back(text); });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (outcome.values.empty() && std::chrono::steady_clock::now() < give_up) driver.RunFrames(1);
  EXPECT_EQ(outcome.values, std::vector<std::string>{"again"});
}

}  // namespace
