/*
 * Turns a JSON description into a mesh and shares it between equal descriptions through a
 * process-wide cache. Each primitive asks a settings reader for its values; a refused value is
 * reported and its default used, so reading goes on and gathers further problems. Keys that nobody
 * asked for are reported last, so every setting has to be read before that step. A mesh is cached
 * and returned only if the error count has not risen. The cache has no lock, so calls must not
 * overlap between threads.
 */
#include "platform/mesh/primitive_description.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/assets/asset_limits.h"
#include "platform/assets/field_codec.h"
#include "platform/mesh/primitives.h"

namespace Engine {
namespace {

// Reads the settings of one description, each with its default and its allowed range.
class Settings {
public:
  // Keeps references to both arguments, so it must not outlive either.
  Settings(const Json& description, ReadContext& context) : _description(description), _context(context) {}

  // `value` is the default on the way in and the result on the way out; it changes only once the
  // number has passed.
  float Size(const char* key, float value) {
    Take(key, [&](const Json& json) {
      float read = value;
      if (!FieldCodec<float>::Read(read, json, _context)) return;
      // Written as a negated comparison so that NaN, which compares false with everything, is
      // refused too.
      if (!(read > 0.0f) || !std::isfinite(read)) return _context.Error("expected a size above 0, found " + DescribeJson(json));
      value = read;
    });
    return value;
  }
  float NonNegative(const char* key, float value) {
    Take(key, [&](const Json& json) {
      float read = value;
      if (!FieldCodec<float>::Read(read, json, _context)) return;
      if (!(read >= 0.0f) || !std::isfinite(read)) return _context.Error("expected a number of 0 or more, found " + DescribeJson(json));
      value = read;
    });
    return value;
  }
  // Both ends are allowed: with 3 to 512 and a default of 24, 3 and 512 pass, while 2 is reported
  // and 24 comes back.
  int Count(const char* key, int value, int low, int high) {
    Take(key, [&](const Json& json) {
      int read = value;
      if (!FieldCodec<int>::Read(read, json, _context)) return;
      if (read < low || read > high) {
        return _context.Error("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                              ", found " + DescribeJson(json));
      }
      value = read;
    });
    return value;
  }
  // One bad component refuses all three: [1, 0, 1] is reported and the default is returned whole.
  Vector3 Extent(const char* key, Vector3 value) {
    Take(key, [&](const Json& json) {
      Vector3 read = value;
      if (!FieldCodec<Vector3>::Read(read, json, _context)) return;
      if (!(read.x > 0.0f && read.y > 0.0f && read.z > 0.0f)) {
        return _context.Error("expected three sizes above 0, found " + DescribeJson(json));
      }
      value = read;
    });
    return value;
  }
  bool Flag(const char* key, bool value) {
    Take(key, [&](const Json& json) { FieldCodec<bool>::Read(value, json, _context); });
    return value;
  }
  // Has no default: a missing or refused profile comes back empty, always with an error reported.
  // `found` keeps a refused profile from being reported as missing as well.
  std::vector<Vector2> Profile(const char* key) {
    std::vector<Vector2> profile;
    bool found = false;
    Take(key, [&](const Json& json) {
      found = true;
      std::vector<Vector2> read;
      if (!FieldCodec<std::vector<Vector2>>::Read(read, json, _context)) return;
      if (read.size() < 2) return _context.Error("expected at least 2 points [radius, y], found " + std::to_string(read.size()));
      if (read.size() > kMaxLatheProfilePoints) {
        return _context.Error("a profile of " + std::to_string(read.size()) + " points, more than the " +
                              std::to_string(kMaxLatheProfilePoints) + " a lathe may have");
      }
      for (std::size_t i = 0; i < read.size(); ++i) {
        // Stops at the first bad point, with its index added to the error's place: a bad third
        // point is reported at index 2.
        if (!(read[i].x >= 0.0f) || !std::isfinite(read[i].x) || !std::isfinite(read[i].y)) {
          ReadContext::Step step(_context, i);
          return _context.Error("expected a radius of 0 or more and a finite y");
        }
      }
      profile = std::move(read);
    });
    if (!found) _context.Error("a lathe needs a \"profile\" of points [radius, y]");
    return profile;
  }
  // Every key of the description that no setting took.
  void ReportUnknown(const std::string& primitive) {
    for (const auto& [key, value] : _description.items()) {
      // "primitive" is read by the caller and never goes through Take, so it has to be excused by
      // name.
      if (key == "primitive" || _taken.contains(key)) continue;
      ReadContext::Step step(_context, key);
      _context.Error("unknown setting of a " + primitive + " mesh");
    }
  }

private:
  // Notes the key before looking it up, so a setting counts as known whether it is absent, refused
  // or fine. The step lives while `read` runs, which places the errors reported there at this key.
  void Take(const char* key, const std::function<void(const Json&)>& read) {
    _taken.insert({key, true});
    auto it = _description.find(key);
    if (it == _description.end()) return;
    ReadContext::Step step(_context, key);
    read(*it);
  }

  const Json& _description;
  ReadContext& _context;
  std::map<std::string, bool> _taken;
};

// Holds weak pointers, so the cache keeps no mesh alive: once the last user lets go, the entry
// expires and the next request builds the mesh again.
std::map<std::string, std::weak_ptr<const Mesh>>& Cache() {
  static std::map<std::string, std::weak_ptr<const Mesh>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<const Mesh> MeshFromDescription(const Json& description, ReadContext& context) {
  if (!description.is_object() || !description.contains("primitive") || !description["primitive"].is_string()) {
    context.Error("expected a mesh {\"primitive\": \"box\" | \"cylinder\" | \"sphere\" | \"capsule\" | \"plane\" | "
                  "\"card\" | \"lathe\", ...}, found " + DescribeJson(description));
    return nullptr;
  }
  // The key is the text as authored, without defaults filled in: {"primitive": "box"} and the same
  // box with "size": [1, 1, 1] get separate meshes.
  const std::string key = description.dump();
  // An unseen description gets an empty entry here, whose lock gives null and leads on to the
  // build.
  if (auto cached = Cache()[key].lock()) return cached;

  const std::string primitive = description["primitive"].get<std::string>();
  // The context may already hold errors from elsewhere in the file; only those added from here on
  // count against this mesh.
  const std::size_t before = context.ErrorCount();
  Settings settings(description, context);
  Mesh mesh;
  if (primitive == "box") {
    mesh = MakeBox(settings.Extent("size", Vector3(1.0f)));
  } else if (primitive == "cylinder") {
    const float radius = settings.Size("radius", 0.5f), height = settings.Size("height", 2.0f);
    // The settings a branch asks for are also the ones it allows: "cornerRadius" on a cylinder is
    // reported as unknown.
    mesh = MakeCylinder(radius, height, settings.Count("segments", 24, 3, 512), settings.Count("rings", 1, 1, 512));
  } else if (primitive == "sphere") {
    const float radius = settings.Size("radius", 0.5f);
    mesh = MakeSphere(radius, settings.Count("segments", 24, 3, 512), settings.Count("rings", 16, 2, 512));
  } else if (primitive == "capsule") {
    const float radius = settings.Size("radius", 0.5f), height = settings.Size("height", 2.0f);
    mesh = MakeCapsule(radius, height, settings.Count("segments", 24, 3, 512), settings.Count("rings", 8, 1, 256));
  } else if (primitive == "plane") {
    const float width = settings.Size("width", 10.0f), depth = settings.Size("depth", 10.0f);
    mesh = MakePlane(width, depth, settings.Count("subdivisions", 1, 1, 512));
  } else if (primitive == "card") {
    const float width = settings.Size("width", 0.63f), length = settings.Size("length", 0.88f);
    const float thickness = settings.Size("thickness", 0.02f), radius = settings.NonNegative("cornerRadius", 0.05f);
    mesh = MakeCard(width, length, thickness, radius, settings.Count("cornerSegments", 4, 1, 64));
  } else if (primitive == "lathe") {
    const std::vector<Vector2> profile = settings.Profile("profile");
    LatheOptions options;
    options.segments = settings.Count("segments", 24, 3, 512);
    options.closed = settings.Flag("closed", false);
    options.creaseDegrees = settings.NonNegative("creaseDegrees", 40.0f);
    // The profile is empty only after an error, so the mesh left empty here is dropped below.
    if (!profile.empty()) mesh = MakeLathe(profile, options);
  } else {
    ReadContext::Step step(context, "primitive");
    context.Error("unknown primitive \"" + primitive + "\" (box, cylinder, sphere, capsule, plane, card, lathe)");
    // Leaves before ReportUnknown, which would otherwise report each remaining key too, as none
    // was taken.
    return nullptr;
  }
  settings.ReportUnknown(primitive);
  // A radius of -1 still builds a cylinder, with the default 0.5, and that mesh is discarded here.
  if (context.ErrorCount() != before) return nullptr;
  auto shared = std::make_shared<const Mesh>(std::move(mesh));
  // Only successes are stored, so a faulty description is read and reported anew each time. The
  // returned pointer is the mesh's sole owner at first.
  Cache()[key] = shared;
  return shared;
}

}  // namespace Engine
