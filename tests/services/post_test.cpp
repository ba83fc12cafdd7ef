/*
 * Sends real HTTP requests from Post to a local test server and records what its subscribers
 * receive. Watch turns values, errors and completion into lines of text, and RunUntilAnswered runs
 * frames until the client has nothing pending, so the tests compare complete sequences. Together
 * they show that one Post can be processed repeatedly, that an error ends its stream, and that
 * disposing or destroying it silences responses still on their way.
 */
#include "services/post.h"

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/net/http_client.h"
#include "support/http_test_server.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using BraskFramework::Network::Post;
using TestSupport::HttpTestServer;

namespace {

// "value:<text>", "error:<status>:<response text>" and "completed", in the order they came.
struct Seen {
  std::vector<std::string> lines;
};

// Holds the server in a base class so that its lifetime can be ordered against the runtime's.
// Bases are built in the order listed and destroyed in reverse, so the server starts before
// RuntimeTest and outlasts it.
struct WithServer {
  HttpTestServer server;
};

class PostOperation : public WithServer, public TestSupport::RuntimeTest {
protected:
  Engine::Disposable Watch(Post& post) {
    return post.Subscribe([this](const std::string& text) { seen.lines.push_back("value:" + text); },
                          [this](std::exception_ptr error) {
                            // An exception_ptr can only be examined by rethrowing it. Just
                            // HttpError is caught, so an error of another type would leave this
                            // handler and not be recorded as a line.
                            try {
                              std::rethrow_exception(error);
                            } catch (const Engine::Net::HttpError& e) {
                              seen.lines.push_back("error:" + std::to_string(e.Status()) + ":" + e.ResponseText());
                            }
                          },
                          [this] { seen.lines.push_back("completed"); });
  }

  // Runs frames until no request of the runtime is left waiting, then a few more.
  void RunUntilAnswered() {
    // The limit of five seconds keeps a request that is never answered from hanging the test.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Engine::Net::HttpClient::Current().Pending() > 0 && std::chrono::steady_clock::now() < give_up) {
      Frames(1);
      // The answer arrives in real time, so the loop pauses briefly instead of spinning through
      // frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Frames(3);
  }

  Seen seen;
};

TEST_F(PostOperation, TheShortFormSendsTheDigitZeroAndNoHeadersOfItsOwn) {
  Post post(server.Url("/echo"));
  EXPECT_EQ(post.postData, "0");
  EXPECT_TRUE(post.headers.empty());
  EXPECT_EQ(post.ToString(), "HttpRequest: BraskFramework.Network.Post - url: " + server.Url("/echo"));
  Engine::Disposable handle = Watch(post);
  post.Process();
  RunUntilAnswered();
  EXPECT_EQ(server.LastBody(), "0");
  EXPECT_FALSE(server.LastHadHeader("X-Anything"));
  // One value and no completion: the stream stays open.
  EXPECT_THAT(seen.lines, ElementsAre("value:0"));
}

TEST_F(PostOperation, TwoProcessCallsDeliverTwoValuesToTheSameSubscribers) {
  Post post(server.Url("/echo"), "ping", {{"X-Game", "duel"}});
  Engine::Disposable handle = Watch(post);
  post.Process();
  RunUntilAnswered();
  // The body is changed on the same object between the calls, and the second value, "pong", shows
  // that Process uses the fields as they are when it is called.
  post.postData = "pong";
  post.Process();
  RunUntilAnswered();
  EXPECT_THAT(seen.lines, ElementsAre("value:ping", "value:pong"));
  EXPECT_EQ(server.LastHeader("X-Game"), "duel");
}

TEST_F(PostOperation, AnErrorStatusEndsTheStreamAndLaterResponsesAreNotDelivered) {
  Post post(server.Url("/missing"), "x", {});
  Engine::Disposable handle = Watch(post);
  post.Process();
  RunUntilAnswered();
  // The second request goes to a page that works, so the missing value is due to the ended stream
  // and not to another failure.
  post.url = server.Url("/echo");
  post.Process();
  RunUntilAnswered();
  EXPECT_THAT(seen.lines, ElementsAre("error:404:no such page"));
}

TEST_F(PostOperation, AResponseAfterDisposeIsDropped) {
  Post post(server.Url("/echo"), "late", {});
  Engine::Disposable handle = Watch(post);
  post.Process();
  post.Dispose();
  RunUntilAnswered();
  EXPECT_TRUE(seen.lines.empty());
  EXPECT_TRUE(post.IsDisposed());
  // The server still received the body: disposing stops the delivery, not the request that was
  // already sent.
  EXPECT_EQ(server.LastBody(), "late");
}

TEST_F(PostOperation, AnOperationDestroyedWhileItsRequestIsInFlightIsNoTrouble) {
  // The map type is written out because make_unique cannot deduce a type from bare braces.
  auto post = std::make_unique<Post>(server.Url("/echo"), "gone", std::map<std::string, std::string>{});
  Engine::Disposable handle = Watch(*post);
  post->Process();
  post.reset();
  RunUntilAnswered();
  EXPECT_TRUE(seen.lines.empty());
}

TEST_F(PostOperation, ATimeOutReachesTheSubscribersAsAnErrorWithoutStatus) {
  Post post(server.Url("/silent"), "x", {});
  // Well below the five-second limit of RunUntilAnswered, so the request's own time-out comes
  // first. With no response there is neither a status nor a text, which gives "error:0:".
  post.options.totalTimeoutSeconds = 0.2;
  Engine::Disposable handle = Watch(post);
  post.Process();
  RunUntilAnswered();
  EXPECT_THAT(seen.lines, ElementsAre("error:0:"));
}

}  // namespace
