// Mutates inputs as JSON documents when they parse: replaces, copies, removes or duplicates one
// value at a time with values near the edges of what the loaders accept. Byte-level mutation
// alone seldom keeps a whole scene valid while changing one number to 1e39, so it rarely reaches
// the checks on accepted files; this keeps most mutants well-formed and authored-looking.
// Every other mutation is still libFuzzer's own, so malformed text is fuzzed too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/assets/json.h"

using Engine::Json;

// Supplied by libFuzzer itself when the target is linked; it has no header to include, hence the
// declaration.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Random = std::minstd_rand;

// Kept as text so that the parser sees each spelling: "9223372036854775808" and
// "9223372036854775808.0" are the same number but reach the loaders as an integer and a float.
// Each entry must be valid JSON, because Interesting() parses it with exceptions on.
const char* const kNumbers[] = {
    "0",
    "-0.0",
    "1",
    "-1",
    "0.5",
    "1.5",
    "127",
    "128",
    "-129",
    "255",
    "256",
    "32767",
    "32768",
    "65535",
    "65536",
    "2147483647",
    "2147483648",
    "-2147483649",
    "4294967295",
    "4294967296",
    "9007199254740993",
    "9223372036854775807",
    "9223372036854775808",
    "9223372036854775808.0",
    "-9223372036854775808",
    "-9223372036854775809",
    "18446744073709551615",
    "18446744073709551616",
    "3.4028235e38",
    "3.5e38",
    "1e39",
    "-1e39",
    "1e-45",
    "1e308",
    "-1.7976931348623157e308",
    "31",
    "32",
};

// Entries must be valid UTF-8, since dump() throws on a string that is not.
const char* const kStrings[] = {
    "",          "@Config",     "@Config2",      "@Rules",      "@Fuzzed",     "@",         "@Nothing",
    "prefab:",   "prefab:Card", "prefab:Empty",  "prefab:../x", "#",           "#/",        "#/Card",
    "Card",      "Marker",      "Config",        "Rules",       "Transform",   "Component", "SceneObject",
    "SetActive", "SetEnabled",  "SetLocalScale", "SetPower",    "SetSpeed",    "SetTitle",  "MoveTo",
    "Paint",     "Vanish",      "Flip",          "Ping",        "Reset",       "AddScore",  "SetLabel",
    "#FF8000",   "#ff800080",   "#GG0000",       "Joker",       "Top",         "Hearts",    "UI",
    "Player",    "Untagged",    "~0/~1",         "Empty",       "caf\xc3\xa9",
};

const char* const kKeys[] = {
    "id",   "name",        "parent", "active", "tag",   "layer",  "position", "rotation", "scale",   "components",
    "type", "enabled",     "target", "call",   "args",  "power",  "speed",    "spin",     "home",    "area",
    "tint", "stats",       "peer",   "marker", "pivot", "config", "prefab",   "onClick",  "onValue", "onPower",
    "big",  "unsignedBig", "ratio",  "facing", "flags", "suit",   "next",     "onReset",  "onScore", "template",
};

template <class T, std::size_t N>
const T& Pick(const T (&items)[N], Random& random) {
  return items[random() % N];
}

// Lists the node before its children, so the list is never empty and the root itself can be
// picked. The pointers lead into the document and last only until it is changed.
void Collect(Json& node, std::vector<Json*>& nodes, std::vector<std::string>& ids, int depth) {
  nodes.push_back(&node);
  // Tested after the push, so a value at depth 49 can still be mutated as a whole, but nothing
  // below it is listed. This bounds the recursion on deeply nested input.
  if (depth > 48) return;
  if (node.is_object()) {
    for (auto& [key, value] : node.items()) {
      if (key == "id" && value.is_string()) ids.push_back(value.get<std::string>());
      Collect(value, nodes, ids, depth + 1);
    }
  } else if (node.is_array()) {
    for (Json& item : node) Collect(item, nodes, ids, depth + 1);
  }
}

// A reference to an object of the document, in one of its authored forms.
Json ReferenceTo(const std::vector<std::string>& ids, Random& random) {
  static const char* const kSuffixes[] = {"", "/Card", "/Marker", "/Transform", "/Component", "/SceneObject", "/"};
  // Without any id in the document it falls back to "a", so the result still has the form of a
  // reference, such as "#a/Marker".
  const std::string id = ids.empty() ? "a" : ids[random() % ids.size()];
  return "#" + id + Pick(kSuffixes, random);
}

// Out of nine equal draws, numbers and strings get two each; a reference, null, a boolean, a
// four-element array and a response entry get one each. The array has the length of a rotation or
// a Vector4, with only its first component extreme.
Json Interesting(const std::vector<std::string>& ids, Random& random) {
  switch (random() % 9) {
    case 0:
    case 1:
      return Json::parse(Pick(kNumbers, random));
    case 2:
    case 3:
      return Pick(kStrings, random);
    case 4:
      return ReferenceTo(ids, random);
    case 5:
      return nullptr;
    case 6:
      return random() % 2 == 0;
    case 7:
      return Json::array({Json::parse(Pick(kNumbers, random)), 0, 0, 1});
    default:
      return Json::object({{"target", ReferenceTo(ids, random)}, {"call", Pick(kStrings, random)}});
  }
}

// Cases 0 to 2 need an array or object of the right kind; when the node does not fit, they break
// out and the node is replaced by the last line, as it is for draws 4 and 5. A scalar is therefore
// still changed on every draw. Pointers in nodes may dangle afterwards, so the caller must collect
// them again.
void MutateNode(Json& node, const std::vector<Json*>& nodes, const std::vector<std::string>& ids, Random& random) {
  switch (random() % 6) {
    case 0:
      if (node.is_array() && !node.empty()) {
        const std::size_t index = random() % node.size();
        if (random() % 2 == 0) {
          node.erase(index);
        } else {
          const Json copy = node[index];
          node.push_back(copy);
        }
        return;
      }
      break;
    case 1:
      if (node.is_object() && !node.empty()) {
        auto it = node.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(random() % node.size()));
        if (random() % 2 == 0) {
          node.erase(it);
        } else {
          const Json copy = it.value();
          // Puts a value under another field's name, which often gives that field the wrong type.
          // If the key already exists its value is overwritten and the object does not grow.
          node[Pick(kKeys, random)] = copy;
        }
        return;
      }
      break;
    case 2:
      if (node.is_object()) {
        node[Pick(kKeys, random)] = Interesting(ids, random);
        return;
      }
      break;
    case 3: {
      // Copy another value over this one, unless it contains this one.
      const Json* other = nodes[random() % nodes.size()];
      if (other != &node) {
        // Taken as a separate value because the other node may lie inside this one, and the
        // assignment destroys this node's old contents.
        const Json copy = *other;
        node = copy;
        return;
      }
      break;
    }
    default:
      break;
  }
  node = Interesting(ids, random);
}

}  // namespace

// Works in place on data and returns the new size, at most maxSize. All choices come from seed, so
// the same input and seed give the same mutant. The first byte is not part of the JSON text: it is
// skipped when parsing and kept as it is when the text is written back.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  Random random(seed);
  if (size > 1 && random() % 3 != 0) {
    // With exceptions turned off, malformed text gives a discarded value, and the input goes on to
    // the byte-level mutation below.
    Json document = Json::parse(data + 1, data + size, nullptr, false);
    if (!document.is_discarded()) {
      std::vector<Json*> nodes;
      std::vector<std::string> ids;
      Collect(document, nodes, ids, 0);
      const unsigned count = 1 + random() % 3;
      for (unsigned i = 0; i < count; ++i) {
        MutateNode(*nodes[random() % nodes.size()], nodes, ids, random);
        // Earlier pointers may point into values that were replaced.
        nodes.clear();
        ids.clear();
        // Collecting again also refreshes the ids, so a reference made in the next round names an
        // object that is still in the document.
        Collect(document, nodes, ids, 0);
      }
      const std::string text = document.dump();
      // The extra one is the leading byte: 99 characters of text need a maxSize of 100. Nothing
      // has been written to data yet, so a mutant that is too long is dropped and libFuzzer
      // mutates the untouched input instead.
      if (text.size() + 1 <= maxSize) {
        std::memcpy(data + 1, text.data(), text.size());
        return text.size() + 1;
      }
    }
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}
