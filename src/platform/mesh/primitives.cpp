/*
 * Builds triangle meshes for simple solids and a flat plane, with one submesh, normals, uvs and
 * bounds. MakeLathe turns a profile of (radius, y) points around the y axis; the cylinder, sphere
 * and capsule work out a profile, hand it over and rename the result. Box, plane and card lay out
 * their own vertices. Where faces meet at a sharp edge the vertices are doubled, so that both
 * sides keep their own normal. Triangles wind outward, which gives MeshVolume its positive sign on
 * the closed shapes.
 */
#include "platform/mesh/primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Engine {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Adds a flat quad with corners in order around its face (wound outward).
void AddQuad(Mesh& mesh, std::vector<std::uint32_t>& indices, const Vector3 (&corners)[4], const Vector3& normal) {
  const Vector2 uvs[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  // Taken before the vertices are added, so it is the index of corner 0. The two triangles, 0 1 2
  // and 0 2 3, share a diagonal.
  const std::uint32_t first = static_cast<std::uint32_t>(mesh.VertexCount());
  for (int i = 0; i < 4; ++i) mesh.AddVertex(corners[i], normal, uvs[i]);
  indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// The unit direction around y at step `index` of `segments`; the last step reuses the first's
// values so the seam's positions match exactly.
Vector2 Around(int index, int segments) {
  const int wrapped = index % segments;
  const double angle = 2.0 * std::numbers::pi * wrapped / segments;
  return {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
}

}  // namespace

Mesh MakeBox(const Vector3& size) {
  Mesh mesh;
  mesh.name = "Box";
  mesh.submeshes.resize(1);
  const Vector3 h = size * 0.5f;
  // For each face: its normal and two axes u, v with cross(u, v) = normal.
  const Vector3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const auto& face : faces) {
    const Vector3 n = face[0], u = face[1], v = face[2];
    // The axes are unit vectors, so multiplying by h picks one half size. For size (1, 2, 1) the
    // +x face has c = (0.5, 0, 0), du = (0, 1, 0) and dv = (0, 0, 0.5), and its first corner is
    // (0.5, -1, -0.5).
    const Vector3 c = n * h, du = u * h, dv = v * h;
    const Vector3 corners[4] = {c - du - dv, c + du - dv, c + du + dv, c - du + dv};
    AddQuad(mesh, mesh.submeshes[0], corners, n);
  }
  mesh.RecalculateBounds();
  return mesh;
}

Mesh MakeLathe(std::span<const Vector2> input, const LatheOptions& options) {
  Mesh mesh;
  mesh.name = "Lathe";
  mesh.submeshes.resize(1);
  const int segments = std::max(3, options.segments);
  std::vector<Vector2> profile(input.begin(), input.end());
  // Too few points give a mesh with one empty slot and empty bounds.
  if (profile.size() < 2) return mesh;
  bool closed = options.closed;
  if (!closed) {
    // Ends off the axis are closed with flat discs (a crease by construction).
    if (profile.front().x > 0.0f) profile.insert(profile.begin(), Vector2(0.0f, profile.front().y));
    if (profile.back().x > 0.0f) profile.push_back(Vector2(0.0f, profile.back().y));
  }
  // An open wall (0.5, -1), (0.5, 1) has by now become (0, -1), (0.5, -1), (0.5, 1), (0, 1), which
  // makes three segments. A closed profile of four points has four, the last running back to the
  // first.
  const std::size_t pointCount = profile.size();
  const std::size_t segmentCount = closed ? pointCount : pointCount - 1;
  // Outward normal of each profile segment, in the (radius, y) plane.
  std::vector<Vector2> segmentNormals(segmentCount);
  std::vector<float> lengthAt(segmentCount + 1, 0.0f);
  float maxRadius = 0.0f;
  for (std::size_t s = 0; s < segmentCount; ++s) {
    const Vector2 a = profile[s], b = profile[(s + 1) % pointCount];
    const Vector2 t = b - a;
    const float length = glm::length(t);
    // The direction turned by a quarter: a wall running up, (0, 1), gives (1, 0), away from the
    // axis. An outer wall must therefore run upward in the profile to face outward. A segment of
    // no length gets a fixed normal, which avoids dividing by zero.
    segmentNormals[s] = length > 0.0f ? Vector2(t.y, -t.x) / length : Vector2(1.0f, 0.0f);
    lengthAt[s + 1] = lengthAt[s] + length;
    // Taking `a` alone is enough for radii of 0 or more: an open profile ends on the axis by now,
    // and a closed one has each point as `a` once.
    maxRadius = std::max(maxRadius, a.x);
  }
  // Divides the v coordinate below, so it must not be 0 when the points coincide.
  const float totalLength = lengthAt[segmentCount] > 0.0f ? lengthAt[segmentCount] : 1.0f;
  // Compared with dot products of unit normals, where a smaller value means a sharper turn. 40
  // degrees gives about 0.77; a wall meeting a flat disc gives 0, so that edge keeps two normals.
  const float crease = std::cos(options.creaseDegrees * Pi / 180.0f);
  // The normal a segment uses at one of its ends: smooth with the neighbour across a gentle
  // joint, along the axis at a pole.
  auto endNormal = [&](std::size_t s, bool atEnd) -> Vector2 {
    const std::size_t point = atEnd ? (s + 1) % pointCount : s;
    if (profile[point].x == 0.0f && !closed) return Vector2(0.0f, atEnd ? 1.0f : -1.0f);
    std::size_t neighbour;
    if (atEnd) {
      if (!closed && s + 1 >= segmentCount) return segmentNormals[s];
      neighbour = (s + 1) % segmentCount;
    } else {
      if (!closed && s == 0) return segmentNormals[s];
      // Adding segmentCount before taking 1 away keeps the unsigned value from wrapping: at s = 0
      // the neighbour is the last segment.
      neighbour = (s + segmentCount - 1) % segmentCount;
    }
    if (glm::dot(segmentNormals[s], segmentNormals[neighbour]) < crease) return segmentNormals[s];
    return glm::normalize(segmentNormals[s] + segmentNormals[neighbour]);
  };

  auto& indices = mesh.submeshes[0];
  for (std::size_t s = 0; s < segmentCount; ++s) {
    const Vector2 a = profile[s], b = profile[(s + 1) % pointCount];
    if (a == b) continue;
    const Vector2 na = endNormal(s, false), nb = endNormal(s, true);
    const bool flat = a.y == b.y;
    // Segments do not share vertices, so the two sides of a crease can differ in normal and uv.
    // The loop adds segments + 1 pairs, `a` then `b`; the extra pair lies on the first but has u =
    // 1, so the texture does not run backwards across the seam.
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.VertexCount());
    for (int j = 0; j <= segments; ++j) {
      const Vector2 dir = Around(j, segments);
      const float u = static_cast<float>(j) / static_cast<float>(segments);
      for (int end = 0; end < 2; ++end) {
        const Vector2 p = end ? b : a;
        const Vector2 n = end ? nb : na;
        const Vector3 position(p.x * dir.x, p.y, p.x * dir.y);
        Vector2 uv(u, (end ? lengthAt[s + 1] : lengthAt[s]) / totalLength);
        // Flat rings take their uv from x and z instead, as if seen along the axis: the centre is
        // at 0.5 and the widest radius reaches 0 and 1.
        if (flat && maxRadius > 0.0f) {
          uv = Vector2(0.5f + position.x / (2.0f * maxRadius), 0.5f + position.z / (2.0f * maxRadius));
        }
        mesh.AddVertex(position, Vector3(n.x * dir.x, n.y, n.x * dir.y), uv);
      }
    }
    for (int j = 0; j < segments; ++j) {
      // Pairs lie two apart: with first = 0 and j = 1 these are 2, 3, 4 and 5. For a rising wall,
      // up crossed with the step around the axis points outward, hence the order a0, b0, a1.
      const std::uint32_t a0 = first + 2 * j, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
      // A ring that collapses onto the axis gives one triangle per step instead of two.
      if (a.x != 0.0f) indices.insert(indices.end(), {a0, b0, a1});
      if (b.x != 0.0f) indices.insert(indices.end(), {a1, b0, b1});
    }
  }
  mesh.RecalculateBounds();
  return mesh;
}

Mesh MakeCylinder(float radius, float height, int segments, int rings) {
  std::vector<Vector2> profile;
  const float half = height * 0.5f;
  rings = std::max(1, rings);
  // Height 2 with 2 rings gives y = -1, 0 and 1. This is the wall alone; MakeLathe adds the end
  // discs.
  for (int i = 0; i <= rings; ++i) profile.emplace_back(radius, -half + height * static_cast<float>(i) / static_cast<float>(rings));
  Mesh mesh = MakeLathe(profile, {.segments = segments});
  mesh.name = "Cylinder";
  return mesh;
}

Mesh MakeSphere(float radius, int segments, int rings) {
  std::vector<Vector2> profile;
  rings = std::max(2, rings);
  for (int i = 0; i <= rings; ++i) {
    const double angle = std::numbers::pi * i / rings;
    // The poles are set to exactly 0 because sin(pi) in floating point is not quite 0. MakeLathe
    // compares radii with 0 and would otherwise close the top with a tiny disc.
    profile.emplace_back(i == 0 || i == rings ? 0.0f : static_cast<float>(radius * std::sin(angle)),
                         static_cast<float>(-radius * std::cos(angle)));
  }
  // Neighbouring segments turn by 180 / rings degrees, which is 90 at the minimum of 2 rings, so
  // this limit keeps coarse spheres smooth too.
  Mesh mesh = MakeLathe(profile, {.segments = segments, .creaseDegrees = 90.0f});
  mesh.name = "Sphere";
  return mesh;
}

Mesh MakeCapsule(float radius, float height, int segments, int rings) {
  std::vector<Vector2> profile;
  rings = std::max(1, rings);
  // Half the length of the straight wall; height includes both round ends. Radius 0.5 and height 2
  // give 0.5, so the ends run from 0.5 to 1 on either side. A height below twice the radius gives
  // 0, and the shape is then a sphere taller than the height asked for.
  const float straight = std::max(0.0f, height * 0.5f - radius);
  for (int i = 0; i <= rings; ++i) {
    const double angle = 0.5 * std::numbers::pi * i / rings;
    profile.emplace_back(i == 0 ? 0.0f : static_cast<float>(radius * std::sin(angle)),
                         -straight - static_cast<float>(radius * std::cos(angle)));
  }
  // Counts down so that y keeps rising from the wall to the top pole, as the outward normals need.
  for (int i = rings; i >= 0; --i) {
    const double angle = 0.5 * std::numbers::pi * i / rings;
    profile.emplace_back(i == 0 ? 0.0f : static_cast<float>(radius * std::sin(angle)),
                         straight + static_cast<float>(radius * std::cos(angle)));
  }
  Mesh mesh = MakeLathe(profile, {.segments = segments, .creaseDegrees = 90.0f});
  mesh.name = "Capsule";
  return mesh;
}

Mesh MakePlane(float width, float depth, int subdivisions) {
  Mesh mesh;
  mesh.name = "Plane";
  mesh.submeshes.resize(1);
  const int n = std::max(1, subdivisions);
  for (int z = 0; z <= n; ++z) {
    for (int x = 0; x <= n; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(n), v = static_cast<float>(z) / static_cast<float>(n);
      mesh.AddVertex({(u - 0.5f) * width, 0.0f, (v - 0.5f) * depth}, Axis::Up, {u, v});
    }
  }
  auto& indices = mesh.submeshes[0];
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      // Rows hold n + 1 vertices, so the one at the next z is n + 1 further on. With n = 1 the two
      // triangles are 0 2 1 and 1 2 3.
      const std::uint32_t i0 = static_cast<std::uint32_t>(z * (n + 1) + x), i1 = i0 + 1;
      const std::uint32_t i2 = i0 + static_cast<std::uint32_t>(n + 1), i3 = i2 + 1;
      // cross((0,0,dz), (dx,0,0)) points up.
      indices.insert(indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  }
  mesh.RecalculateBounds();
  return mesh;
}

Mesh MakeCard(float width, float length, float thickness, float cornerRadius, int cornerSegments) {
  Mesh mesh;
  mesh.name = "Card";
  mesh.submeshes.resize(1);
  auto& indices = mesh.submeshes[0];
  const float hx = width * 0.5f, hz = length * 0.5f, hy = thickness * 0.5f;
  // A radius above half the shorter side would make the corner circles overlap; a card of 0.63 by
  // 0.88 allows at most 0.315.
  const float r = std::clamp(cornerRadius, 0.0f, std::min(hx, hz));
  const int steps = std::max(1, cornerSegments);
  // The outline in the xz plane, counter-clockwise seen from above, with each point's outward
  // direction; corners are quarter circles.
  std::vector<Vector2> outline, outward;
  const Vector2 centres[4] = {{hx - r, hz - r}, {-(hx - r), hz - r}, {-(hx - r), -(hz - r)}, {hx - r, -(hz - r)}};
  for (int corner = 0; corner < 4; ++corner) {
    for (int i = 0; i <= steps; ++i) {
      // Corner k covers the quarter turn from k * 90 degrees: corner 1 at step 2 of 4 is at 135
      // degrees. The straight edges come from joining one corner's last point to the next one's
      // first.
      const double angle = 0.5 * std::numbers::pi * (corner + static_cast<double>(i) / steps);
      const Vector2 dir(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
      const Vector2 point = centres[corner] + dir * r;
      // Repeated points would give triangles without area. With r = 0 the steps of a corner fall
      // together, leaving an outline of four points.
      if (!outline.empty() && outline.back() == point) continue;
      outline.push_back(point);
      outward.push_back(dir);
    }
  }
  // The loops below close the outline with % count, so a last point equal to the first must go,
  // along with its direction.
  if (outline.size() > 1 && outline.front() == outline.back()) {
    outline.pop_back();
    outward.pop_back();
  }
  const std::uint32_t count = static_cast<std::uint32_t>(outline.size());
  auto faceUv = [&](const Vector2& p) { return Vector2(p.x / width + 0.5f, p.y / length + 0.5f); };
  // Top (+y) and bottom (-y) faces as fans around the centre.
  for (int side = 0; side < 2; ++side) {
    const float y = side == 0 ? hy : -hy;
    const Vector3 normal(0.0f, side == 0 ? 1.0f : -1.0f, 0.0f);
    const std::uint32_t centre = mesh.AddVertex({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    // The outline follows its centre directly, so point i has index centre + 1 + i, which the fan
    // below counts on.
    for (std::uint32_t i = 0; i < count; ++i) mesh.AddVertex({outline[i].x, y, outline[i].y}, normal, faceUv(outline[i]));
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t a = centre + 1 + i, b = centre + 1 + (i + 1) % count;
      // The outline runs counter-clockwise in (x, z), so (centre, b, a) faces up.
      if (side == 0) indices.insert(indices.end(), {centre, b, a});
      else indices.insert(indices.end(), {centre, a, b});
    }
  }
  // The rim: smooth around the corners.
  const std::uint32_t rim = static_cast<std::uint32_t>(mesh.VertexCount());
  // Goes one past the end to repeat the first pair with u = 1. Here u grows by point and not by
  // distance, so a long side takes as much of it as one small corner step.
  for (std::uint32_t i = 0; i <= count; ++i) {
    const std::uint32_t k = i % count;
    const Vector3 n(outward[k].x, 0.0f, outward[k].y);
    const float u = static_cast<float>(i) / static_cast<float>(count);
    mesh.AddVertex({outline[k].x, -hy, outline[k].y}, n, {u, 0.0f});
    mesh.AddVertex({outline[k].x, hy, outline[k].y}, n, {u, 1.0f});
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    // Even offsets are the bottom edge and odd ones the top, wound as in MakeLathe. An outline of
    // 20 points gives 42 rim vertices and 40 triangles.
    const std::uint32_t a0 = rim + 2 * i, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
    indices.insert(indices.end(), {a0, b0, a1, a1, b0, b1});
  }
  mesh.RecalculateBounds();
  return mesh;
}

}  // namespace Engine
