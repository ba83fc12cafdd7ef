#include "platform/assets/quick_json.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/assets/json_file.h"

using namespace Engine;
using Engine::internal::kQuickJsonDepth;
using Engine::internal::ParseJsonQuickly;

namespace {

// Equal down to the number kinds, key order and the bits of every double (operator== would take
// 1, 1u and 1.0 as equal, and 0.0 as -0.0).
bool Identical(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      auto x = a.items().begin();
      auto y = b.items().begin();
      for (; x != a.items().end(); ++x, ++y) {
        if (x.key() != y.key() || !Identical(x.value(), y.value())) return false;
      }
      return true;
    }
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!Identical(a[i], b[i])) return false;
      }
      return true;
    }
    case Json::value_t::number_float: {
      const double x = a.get<double>();
      const double y = b.get<double>();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return a == b;
  }
}

std::optional<Json> General(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// The quick path must never disagree with the general parser: what it builds is identical, and
// it builds nothing from text the general parser refuses.
void ExpectAgreement(const std::string& text) {
  const std::optional<Json> quick = ParseJsonQuickly(text);
  if (!quick) return;
  const std::optional<Json> general = General(text);
  ASSERT_TRUE(general.has_value()) << "the quick path accepted what the parser refuses: " << text;
  EXPECT_TRUE(Identical(*quick, *general))
      << text << "\nquick:   " << quick->dump() << "\ngeneral: " << general->dump();
}

std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// What authored files are made of: the quick path takes all of it.
TEST(QuickJson, BuildsWhatTheGeneralParserBuilds) {
  const std::vector<std::string> cases = {
      R"({"objects": [{"id": "a", "position": [1, -2.5, 0.25], "active": false, "parent": null}]})",
      // Number kinds: unsigned without a sign, signed with one, doubles past 64 bits.
      R"([0, 1, -0, -1, 0.0, -0.0, 1.5e3, 1E+2, 2e-3, 18446744073709551615, 18446744073709551616,
          -9223372036854775808, -9223372036854775809, 123456789012345678901234567890, 5e-324, 0.1])",
      // A repeated key keeps its first place and takes the last value.
      R"({"a": 1, "b": 2, "a": {"c": 3}})",
      R"({"x": {"y": 1, "y": [2]}, "x": {"z": true}})",
      // Past a few keys they are looked up, not compared in turn: the same rule holds.
      R"({"k0": 0, "k1": 1, "k2": 2, "k3": 3, "k4": 4, "k5": 5, "k6": 6, "k7": 7, "k8": 8, "k9": 9, "k10": 10,
          "k11": 11, "k12": 12, "k13": 13, "k14": 14, "k15": 15, "k16": 16, "k3": [3], "k17": 17, "k16": {}})",
      R"(["\"\\\/\b\f\n\r\t", "plain", "", "a\nb", "ends\\"])",
      "[\"Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x9C\x93 \xF0\x9D\x84\x9E \xED\x9F\xBF \xEF\xBF\xBF \xF4\x8F\xBF\xBF\"]",
      "  \t\r\n{ \"a\" :\t[ ] , \"b\":{ } }\n ",
      "3",
      "-7",
      "\"text\"",
      "true",
      "false",
      "null",
      " 2.5 ",
      Nested(kQuickJsonDepth),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ParseJsonQuickly(text).has_value());
    ExpectAgreement(text);
  }
}

// Malformed text, and valid text the quick path leaves alone; ParseJson then answers exactly as
// the general parser does.
TEST(QuickJson, LeavesTheRestToTheGeneralParser) {
  const std::vector<std::string> cases = {
      // Malformed.
      "",
      "  ",
      "{",
      "[1,]",
      "{\"a\": 1,}",
      "{\"a\" 1}",
      "{a: 1}",
      "[1 2]",
      "{} x",
      "01",
      "1.",
      ".5",
      "-",
      "+1",
      "1e",
      "1e+",
      "tru",
      "nul",
      "fals",
      "[\"open",
      "[\"bad \\x escape\"]",
      std::string("[\"nul \0 byte\"]", 15),
      "[\"tab\there\"]",
      "[\"\xC0\x80\"]",
      "[\"\xC2\"]",
      "[\"\xE2\x82\"]",
      "[\"\xE0\x80\x80\"]",
      "[\"\xED\xA0\x80\"]",
      "[\"\xF4\x90\x80\x80\"]",
      "[\"\xF8\x88\x80\x80\x80\"]",
      "[\"\x80\"]",
      "[1e500]",
      "[-1e400]",
      std::string(1000, '1') + "e999",
      // Valid, but not the quick path's.
      "[\"\\u00e9 \\ud834\\udd1e\"]",
      "\xEF\xBB\xBF{}",
      Nested(kQuickJsonDepth + 1),
      "[1e-400]",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseJsonQuickly(text).has_value());
    LoadReport report;
    const std::optional<Json> parsed = ParseJson(text, "f.json", report);
    const std::optional<Json> general = General(text);
    ASSERT_EQ(parsed.has_value(), general.has_value()) << report.Format();
    if (general) {
      EXPECT_TRUE(Identical(*parsed, *general));
    } else {
      EXPECT_EQ(report.Count(), 1u);
    }
  }
}

// Many small documents with random bytes changed: the two never disagree.
TEST(QuickJson, AgreesOnMutatedDocuments) {
  const std::vector<std::string> seeds = {
      R"({"id": "o1", "scale": 1.5, "components": [{"type": "Card", "tint": "#FF8040", "onHit": []}]})",
      R"([1, -0.5e-3, true, null, "a\"b", {"k": [2, {"k": 3}]}, 18446744073709551615])",
      "{\"t\": \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x83\x8F\", \"n\": -12}",
  };
  const std::string alphabet = "{}[]\",:\\ -+.eE0123456789tfnul\x80\xBF\xC3\xE2\xF0\x1F";
  std::mt19937 random(20261223);
  for (int round = 0; round < 20000; ++round) {
    std::string text = seeds[static_cast<std::size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text[at] = c; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        default: text.erase(at, 1); break;
      }
      if (text.empty()) text = "0";
    }
    ExpectAgreement(text);
    if (HasFailure()) return;
  }
}

}  // namespace
