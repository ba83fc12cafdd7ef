#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace Engine {

// An axis-aligned box; empty (min above max) until a point is added.
struct Bounds {
  Vector3 min{1.0f};
  Vector3 max{-1.0f};

  bool IsEmpty() const { return min.x > max.x; }
  Vector3 Center() const { return (min + max) * 0.5f; }
  Vector3 Size() const { return IsEmpty() ? Vector3(0.0f) : max - min; }
  void Encapsulate(const Vector3& point);
};

// Triangle geometry in an object's local space. Vertices carry a position, a normal and a uv;
// triangles are index lists, one per material slot (submesh). Triangles wind so that
// cross(b - a, c - a) points out of the solid.
struct Mesh {
  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<std::vector<std::uint32_t>> submeshes;
  // The slot that holds faces made by cutting, so a piece cut again adds to it; -1 while none.
  int capSubmesh = -1;
  Bounds bounds;

  std::size_t VertexCount() const { return positions.size(); }
  std::size_t TriangleCount() const;
  // Adds a vertex and returns its index.
  std::uint32_t AddVertex(const Vector3& position, const Vector3& normal, const Vector2& uv);
  void RecalculateBounds();
  // Empties the mesh (its slots stay, with no triangles) but keeps every buffer's capacity, for
  // reuse.
  void Clear();
};

// The volume enclosed by a closed mesh (positive when it winds outward).
double MeshVolume(const Mesh& mesh);

}  // namespace Engine
