#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/mesh/mesh.h"
#include "platform/slicing/plane.h"

namespace SliceChecks {

using Engine::Mesh;
using Engine::Vector3;

// Why a mesh is not a closed, consistently wound surface, or "" when it is: every edge (vertices
// joined by position) is used once in each direction.
inline std::string ClosedSurfaceProblem(const Mesh& mesh) {
  std::map<std::tuple<float, float, float>, int> ids;
  auto id = [&](std::uint32_t v) {
    const Vector3& p = mesh.positions[v];
    return ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> directed;
  for (const auto& indices : mesh.submeshes) {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      const int a = id(indices[t]), b = id(indices[t + 1]), c = id(indices[t + 2]);
      if (a == b || b == c || c == a) continue;  // a collapsed triangle bounds nothing
      ++directed[{a, b}];
      ++directed[{b, c}];
      ++directed[{c, a}];
    }
  }
  for (const auto& [edge, count] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    const int reverse = back == directed.end() ? 0 : back->second;
    if (count != 1 || reverse != 1) {
      return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " is used " +
             std::to_string(count) + " times one way and " + std::to_string(reverse) + " the other";
    }
  }
  return {};
}

inline glm::dvec3 AreaVector(const Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const glm::dvec3 pa(mesh.positions[a]), pb(mesh.positions[b]), pc(mesh.positions[c]);
  return glm::cross(pb - pa, pc - pa) * 0.5;
}

inline double SlotArea(const Mesh& mesh, int slot) {
  double area = 0.0;
  if (slot < 0 || static_cast<std::size_t>(slot) >= mesh.submeshes.size()) return 0.0;
  const auto& indices = mesh.submeshes[static_cast<std::size_t>(slot)];
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    area += glm::length(AreaVector(mesh, indices[t], indices[t + 1], indices[t + 2]));
  }
  return area;
}

// Why some face of the mesh does not face the way its vertex normals say (outward for the
// primitives), or "". Faces too small to have a reliable direction are skipped.
inline std::string InwardFaceProblem(const Mesh& mesh) {
  for (std::size_t slot = 0; slot < mesh.submeshes.size(); ++slot) {
    const auto& indices = mesh.submeshes[slot];
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      const glm::dvec3 area = AreaVector(mesh, indices[t], indices[t + 1], indices[t + 2]);
      if (glm::length(area) < 1e-9) continue;
      const glm::dvec3 normal(mesh.normals[indices[t]] + mesh.normals[indices[t + 1]] + mesh.normals[indices[t + 2]]);
      if (glm::dot(area, normal) <= 0.0) {
        return "triangle " + std::to_string(t / 3) + " of slot " + std::to_string(slot) + " faces against its normals";
      }
    }
  }
  return {};
}

// The area of a convex mesh's section by a plane, worked out on its own: the points where the
// plane crosses edges, their 2D convex hull, its area.
inline double ConvexSectionArea(const Mesh& mesh, const Engine::Plane& input) {
  const Engine::Plane plane = input.Normalized();
  const glm::dvec3 n(plane.normal);
  const glm::dvec3 u = glm::normalize(glm::cross(n, std::abs(n.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0)));
  const glm::dvec3 v = glm::cross(n, u);
  std::vector<std::pair<double, double>> points;
  for (const auto& indices : mesh.submeshes) {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      for (int e = 0; e < 3; ++e) {
        const glm::dvec3 a(mesh.positions[indices[t + e]]), b(mesh.positions[indices[t + (e + 1) % 3]]);
        const double da = glm::dot(n, a) - plane.distance, db = glm::dot(n, b) - plane.distance;
        if ((da < 0) == (db < 0)) continue;
        const glm::dvec3 p = a + (b - a) * (da / (da - db));
        points.emplace_back(glm::dot(p, u), glm::dot(p, v));
      }
    }
  }
  if (points.size() < 3) return 0.0;
  std::sort(points.begin(), points.end());
  auto cross = [](auto o, auto a, auto b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  double area = 0.0;
  for (std::size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++) {
    area += hull[j].first * hull[i].second - hull[i].first * hull[j].second;
  }
  return std::abs(area) * 0.5;
}

}  // namespace SliceChecks
