/*
 * Reads a model player's profile from JSON and checks it field by field. LoadPlayerProfile finds
 * and parses the file, resets the profile and passes the document to ReadPlayerProfile, which
 * looks up each key in the table from Fields and runs its reader. A reader either stores the value
 * or says what it expected, and the caller builds the message from that. A new field needs an
 * entry in that table, which also supplies the list of names in the unknown-field message.
 */
#include "app/balance_profile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include "platform/assets/json_file.h"
#include "platform/assets/load_report.h"
#include "platform/assets/read_context.h"

namespace App {
namespace {

using Engine::Json;

// The upper end always belongs to the range. The lower end can be left out, for fields such as
// swipeInterval that must be above zero.
struct Range {
  double least;
  double most;
  bool leastIncluded = true;
};

// std::to_string writes six decimals, so the zeros at the end go first and then a bare point:
// "60.000000" becomes "60." and then "60". The point stops the erasing, so the zeros of a whole
// number such as 10 stay.
std::string RangeText(const Range& range) {
  auto number = [](double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  };
  return (range.leastIncluded ? "a number from " : "a number above ") + number(range.least) + " to " +
         number(range.most);
}

bool InRange(const Json& value, const Range& range) {
  if (!value.is_number()) return false;
  const double number = value.get<double>();
  return std::isfinite(number) && (range.leastIncluded ? number >= range.least : number > range.least) &&
         number <= range.most;
}

// Reads one field; on a value that does not fit, `error` names what was expected.
using FieldReader = std::function<bool(const Json& value, PlayerProfile& profile, std::string& expected)>;

// The returned reader keeps the member pointer and range by value, so it can sit in the table and
// serve any profile. The member is written only after the check.
FieldReader Number(double PlayerProfile::*slot, Range range) {
  return [slot, range](const Json& value, PlayerProfile& profile, std::string& expected) {
    if (!InRange(value, range)) {
      expected = RangeText(range);
      return false;
    }
    profile.*slot = value.get<double>();
    return true;
  };
}

FieldReader Flag(bool PlayerProfile::*slot) {
  return [slot](const Json& value, PlayerProfile& profile, std::string& expected) {
    if (!value.is_boolean()) {
      expected = "true or false";
      return false;
    }
    profile.*slot = value.get<bool>();
    return true;
  };
}

// If the second number is bad the first has already been stored. That does no harm here, as both
// callers fill a copy that is dropped on failure.
bool ReadPoint(const Json& value, std::array<double, 2>& point) {
  if (!value.is_array() || value.size() != 2) return false;
  for (std::size_t i = 0; i < 2; ++i) {
    if (!InRange(value[i], {0.0, 1.0})) return false;
    point[i] = value[i].get<double>();
  }
  return true;
}

constexpr const char* kPoint = "[x, y], each a fraction of the screen from 0 to 1";

// Built on the first call and shared afterwards. The names are the JSON keys, which can differ
// from the member: "stick" fills useStick.
const std::vector<std::pair<std::string_view, FieldReader>>& Fields() {
  static const std::vector<std::pair<std::string_view, FieldReader>> fields = {
      {"swipeInterval", Number(&PlayerProfile::swipeInterval, {0.0, 60.0, false})},
      {"intervalSpread", Number(&PlayerProfile::intervalSpread, {0.0, 1.0})},
      {"reaction", Number(&PlayerProfile::reaction, {0.0, 10.0})},
      {"swipes", Flag(&PlayerProfile::swipes)},
      {"swipeStart",
       [](const Json& value, PlayerProfile& profile, std::string& expected) {
         // Set before the outcome is known, as it is read only when the reader returns false.
         expected = kPoint;
         return ReadPoint(value, profile.swipeStart);
       }},
      {"swipeEnd",
       [](const Json& value, PlayerProfile& profile, std::string& expected) {
         expected = std::string("\"board\" or ") + kPoint;
         // An empty swipeEnd stands for aiming at the board, so the word clears any point set
         // before.
         if (value == "board") {
           profile.swipeEnd.reset();
           return true;
         }
         std::array<double, 2> point{};
         if (!ReadPoint(value, point)) return false;
         profile.swipeEnd = point;
         return true;
       }},
      {"swipeSeconds", Number(&PlayerProfile::swipeSeconds, {0.0, 2.0, false})},
      {"aimError", Number(&PlayerProfile::aimError, {0.0, 1.0})},
      {"stick", Flag(&PlayerProfile::useStick)},
      {"stickSeconds", Number(&PlayerProfile::stickSeconds, {0.0, 60.0, false})},
      {"stickDeflection", Number(&PlayerProfile::stickDeflection, {0.0, 1.0})},
      {"timing", Number(&PlayerProfile::timing, {0.0, 10.0})},
      {"timingDrift", Number(&PlayerProfile::timingDrift, {0.0, 1.0, false})},
  };
  return fields;
}

std::string FieldList() {
  std::string text;
  for (const auto& [name, reader] : Fields()) text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

}  // namespace

bool ReadPlayerProfile(const Json& document, const std::string& file, PlayerProfile& profile, std::string& error) {
  Engine::LoadReport report;
  Engine::ReadContext context(report, file, nullptr);
  if (!document.is_object()) {
    context.Error("expected an object of profile fields, not " + Engine::DescribeJson(document));
    error = report.Format();
    return false;
  }
  // Fields are read into a copy that starts from the caller's values: absent fields keep those
  // values, and a failure leaves the caller's profile untouched.
  PlayerProfile read = profile;
  for (const auto& item : document.items()) {
    const std::string& key = item.key();
    const auto& value = item.value();
    Engine::ReadContext::Step step(context, key);
    const auto field = std::find_if(Fields().begin(), Fields().end(), [&key](const auto& f) { return f.first == key; });
    if (field == Fields().end()) {
      context.Error("unknown field; a profile has " + FieldList());
      // Reading stops at the first bad field, so the error names just one. The break only leaves
      // the loop; the report's count below is what makes the call fail.
      break;
    }
    std::string expected;
    if (!field->second(value, read, expected)) {
      context.Error("expected " + expected + ", not " + Engine::DescribeJson(value));
      break;
    }
  }
  if (report.Count() > 0) {
    error = report.Format();
    return false;
  }
  profile = std::move(read);
  return true;
}

bool LoadPlayerProfile(const std::filesystem::path& assetRoot, const std::string& name, PlayerProfile& profile,
                       std::string& error) {
  const std::filesystem::path file = assetRoot / "players" / (name + ".json");
  const std::string shown = Engine::DisplayPath(assetRoot, file);
  std::error_code ec;
  // With an error code this call does not throw, and a path that cannot be examined is reported as
  // a missing profile.
  if (!std::filesystem::exists(file, ec)) {
    error = "--profiles: no player profile \"" + name + "\" (there is no " + shown + ")";
    return false;
  }
  Engine::LoadReport report;
  const std::optional<Json> document = Engine::ReadJsonFile(file, shown, report);
  if (!document) {
    error = report.Format();
    return false;
  }
  // Starts from the defaults so that nothing from a profile loaded earlier remains. The name comes
  // from the argument, as the document has no field for it.
  profile = PlayerProfile{};
  profile.name = name;
  return ReadPlayerProfile(*document, shown, profile, error);
}

}  // namespace App
