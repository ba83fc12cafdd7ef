// Post steps of a headless script, run through the program against a local server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/http_test_server.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::HttpTestServer;
using TestSupport::ProgramRun;
using TestSupport::RunProgram;
using TestSupport::TempFolder;

// Each post's answer, or its failure, is in the trace in the frame of the step: the step waits
// for it, so the run is the same every time.
TEST(HeadlessPost, TracesEachRequestAndItsOutcomeInTheFrameOfItsStep) {
  HttpTestServer server;
  const std::string refused = HttpTestServer::RefusingUrl();
  TempFolder root;  // for the script file; the run plays the game's own assets
  TempFolder::WriteFile(root.File("script.json"), R"([
    {"at": 0, "post": {"url": ")" + server.Url("/echo") + R"(", "body": "{\"won\":true}",
                       "headers": {"Content-Type": "application/json", "X-Level": "3"}}},
    {"at": 0.5, "post": {"url": ")" + server.Url("/missing") + R"("}},
    {"at": 1, "post": {"url": ")" + refused + R"("}}
  ])");
  const ProgramRun run = RunProgram("headless --assets '" CARDDUEL_SOURCE_DIR "/assets' --script '" + root.File("script.json") +
                             "' --seconds 1.5");
  EXPECT_EQ(run.code, 0) << run.out;
  const struct {
    const char* frame;
    std::string url;
    std::string outcome;
  } cases[] = {
      {R"("frame":1,"time":0.016667)", server.Url("/echo"), R"("status":200,"error":"","text":"{\"won\":true}"})"},
      {R"("frame":30,"time":0.500000)", server.Url("/missing"), R"("status":404,"error":"HTTP status 404","text":"no such page"})"},
      {R"("frame":60,"time":1.000000)", refused, R"("status":0,"error":"Failed to connect)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_THAT(run.out, HasSubstr(std::string("{") + c.frame + R"(,"kind":"net.request","method":"POST","url":")" +
                                   c.url + "\"}"));
    EXPECT_THAT(run.out, HasSubstr(std::string("{") + c.frame + R"(,"kind":"net.response","url":")" + c.url + "\"," +
                                   c.outcome));
  }
  // Without a body a step sends the short form's "0", as the game's Post does.
  EXPECT_EQ(server.LastBody(), "0");
  EXPECT_EQ(server.Requests(), 2);
  EXPECT_THAT(run.out, Not(HasSubstr("script.error")));
}

// An endless answer and one cut inside its headers end the request with an error in the trace,
// in the step's frame, and the run goes on.
TEST(HeadlessPost, AnAnswerTooLargeOrCutOffIsTracedAsAnError) {
  HttpTestServer server;
  TestSupport::CannedAnswerServer cut("HTTP/1.1 200 OK\r\nContent-Le");
  TempFolder root;
  TempFolder::WriteFile(root.File("script.json"), R"([
    {"at": 0, "post": {"url": ")" + server.Url("/endless") + R"("}},
    {"at": 0, "post": {"url": ")" + cut.Url("/report") + R"("}}
  ])");
  const ProgramRun run = RunProgram("headless --assets '" CARDDUEL_SOURCE_DIR "/assets' --script '" + root.File("script.json") +
                                    "' --frames 2");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr(R"({"frame":1,"time":0.016667,"kind":"net.response","url":")" + server.Url("/endless") +
                                 R"(","status":200,"error":"the answer is larger than 1048576 bytes","text":""})"));
  EXPECT_THAT(run.out, HasSubstr(R"({"frame":1,"time":0.016667,"kind":"net.response","url":")" + cut.Url("/report") +
                                 R"(","status":0,"error":"the answer ended inside its headers","text":""})"));
  EXPECT_THAT(run.out, HasSubstr(R"("kind":"run.end","errors":0})"));
}

TEST(HeadlessPost, SendsTheBodyAndHeadersAsWritten) {
  HttpTestServer server;
  TempFolder root;  // for the script file; the run plays the game's own assets
  TempFolder::WriteFile(root.File("script.json"), R"([{"at": 0, "post": {"url": ")" + server.Url("/echo") +
                                                         R"(", "body": "héllo", "headers": {"X-Level": "3", "Content-Type": "application/json"}}}])");
  const ProgramRun run = RunProgram("headless --assets '" CARDDUEL_SOURCE_DIR "/assets' --script '" + root.File("script.json") +
                             "' --frames 2");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(server.LastBody(), "héllo");
  EXPECT_EQ(server.LastHeader("X-Level"), "3");
  EXPECT_EQ(server.LastHeader("Content-Type"), "application/json");
}

}  // namespace
}  // namespace App
