/*
 * Checks the trace log's text format and the life of a session by writing to string streams and
 * comparing the exact text. A line goes out only while a TraceSession is open, and it stays
 * buffered until Trace::Flush or the end of the session. The tests therefore read the stream after
 * one of those two. The session is global state, so each test closes its own through scope.
 */
#include "platform/trace/trace.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/headless_driver.h"
#include "platform/core/runtime.h"

namespace Engine {
namespace {

// The text one field value is written as, cut out of a whole line.
std::string Written(const TraceValue& value) {
  std::ostringstream out;
  {
    // The inner block ends the session before the stream is read; without it the line could still
    // be waiting in the buffer.
    TraceSession session(out);
    Trace::Write("t", {{"v", value}});
  }
  const std::string line = out.str();
  // Frame and time are both zero because no Runtime exists here, which keeps this head constant.
  const std::string head = R"({"frame":0,"time":0.000000,"kind":"t","v":)";
  EXPECT_TRUE(line.starts_with(head)) << line;
  EXPECT_TRUE(line.ends_with("}\n")) << line;
  // The 2 drops the closing brace and the newline, leaving just the value.
  return line.substr(head.size(), line.size() - head.size() - 2);
}

TEST(TraceValues, AreWrittenAsCompactJson) {
  const std::string text = "say \"hi\"\n\tand\\go";
  // The byte 0xFF never occurs in UTF-8, so it must come out as the replacement character U+FFFD.
  const std::string broken = "bad \xff byte";
  const Json args = Json::array({1, "two", 3.5, nullptr});
  const Vector2 position{540.0f, 0.1f};
  const Vector3 point{-1.0f, 2.5f, 1e20f};
  const Json nested = {{"a", Json::array({true, "x"})}, {"b", {{"c", 1e-7}}}};
  const TraceValue::NamedTexts none;
  // "mode" comes twice: the later "easy" wins but is written first, where "hard" stood. Keys are
  // repaired like values.
  const TraceValue::NamedTexts named = {{"mode", "hard"}, {"who", "say \"hi\""}, {"mode", "easy"}, {"b\xff", "\xff"}};
  struct Case {
    const char* name;
    TraceValue value;
    std::string expected;
  };
  const Case cases[] = {
      {"true", true, "true"},
      {"false", false, "false"},
      {"int", 42, "42"},
      {"negative int64", std::int64_t{-9000000000}, "-9000000000"},
      {"size", std::size_t{7}, "7"},
      {"float in shortest form", 0.1f, "0.1"},
      {"whole float", 540.0f, "540"},
      {"double", 1.0 / 3.0, "0.3333333333333333"},
      {"NaN", std::nan(""), "null"},
      {"infinity", std::numeric_limits<float>::infinity(), "null"},
      {"literal", "plain", "\"plain\""},
      {"escaped string", text, R"("say \"hi\"\n\tand\\go")"},
      {"UTF-8 as it is", "\u043a\u0430\u0440\u0442\u0430 \U0001F0CF", "\"\u043a\u0430\u0440\u0442\u0430 \U0001F0CF\""},
      {"broken UTF-8 is replaced", std::string_view(broken), "\"bad \xEF\xBF\xBD byte\""},
      {"Vector2", position, "[540,0.1]"},
      {"Vector3", point, "[-1,2.5,1e+20]"},
      {"JSON", args, R"([1,"two",3.5,null])"},
      {"nested JSON", nested, nested.dump()},
      {"no named texts", none, "{}"},
      // As a document built from them writes them: a name given again keeps its first place.
      {"named texts", named, "{\"mode\":\"easy\",\"who\":\"say \\\"hi\\\"\",\"b\xEF\xBF\xBD\":\"\xEF\xBF\xBD\"}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.value), c.expected) << c.name;
}

TEST(TraceLines, StartWithFrameTimeAndKindThenFieldsInTheOrderGiven) {
  std::ostringstream out;
  {
    TraceSession session(out);
    Trace::Write("before.runtime");
    Runtime runtime;
    // Three frames of 1/60 s give the 0.050000 expected in the second line.
    HeadlessDriver(runtime).RunFrames(3);
    Trace::Write("store.set", {{"zeta", 1}, {"alpha", "a"}});
  }
  EXPECT_EQ(out.str(),
            "{\"frame\":0,\"time\":0.000000,\"kind\":\"before.runtime\"}\n"
            "{\"frame\":3,\"time\":0.050000,\"kind\":\"store.set\",\"zeta\":1,\"alpha\":\"a\"}\n");
}

TEST(TraceSessions, WriteOnlyWhileOpenAndFlushWhenAskedOrAtTheEnd) {
  EXPECT_FALSE(Trace::On());
  Trace::Write("lost", {{"because", "no session"}});
  std::ostringstream out;
  {
    TraceSession session(out);
    EXPECT_TRUE(Trace::On());
    // The refused second session must leave the first one open, as the writes below still reach
    // the stream.
    EXPECT_THROW(TraceSession second(out), std::logic_error);
    Trace::Write("first");
    EXPECT_EQ(out.str(), "") << "lines wait for a flush";
    Trace::Flush();
    EXPECT_EQ(out.str(), "{\"frame\":0,\"time\":0.000000,\"kind\":\"first\"}\n");
    // Not flushed by hand, so only the end of the session can bring it out.
    Trace::Write("last");
    EXPECT_TRUE(session.Good());
  }
  EXPECT_FALSE(Trace::On());
  EXPECT_THAT(out.str(), ::testing::EndsWith("\"kind\":\"last\"}\n"));
  EXPECT_THAT(out.str(), ::testing::Not(::testing::HasSubstr("lost")));
}

TEST(TraceSessions, SayWhenTheStreamFailed) {
  std::ostringstream out;
  // The stream is broken before the session opens; the failure is looked for after a flush, when
  // the line has been pushed to it.
  out.setstate(std::ios::badbit);
  TraceSession session(out);
  Trace::Write("nowhere");
  Trace::Flush();
  EXPECT_FALSE(session.Good());
}

}  // namespace
}  // namespace Engine
