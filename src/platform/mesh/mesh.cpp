/*
 * Keeps a mesh's parallel vertex arrays, index lists and box; AddVertex leaves the box alone, so
 * RecalculateBounds must run once the positions are in.
 */
#include "platform/mesh/mesh.h"

namespace Engine {

void Bounds::Encapsulate(const Vector3& point) {
  // The first point replaces both corners; merging (5, 5, 5) into the empty box would leave min at
  // 1.
  if (IsEmpty()) {
    min = max = point;
    return;
  }
  min = glm::min(min, point);
  max = glm::max(max, point);
}

std::size_t Mesh::TriangleCount() const {
  std::size_t count = 0;
  for (const auto& indices : submeshes) count += indices.size() / 3;
  return count;
}

std::uint32_t Mesh::AddVertex(const Vector3& position, const Vector3& normal, const Vector2& uv) {
  positions.push_back(position);
  normals.push_back(normal);
  uvs.push_back(uv);
  return static_cast<std::uint32_t>(positions.size() - 1);
}

void Mesh::RecalculateBounds() {
  bounds = Bounds{};
  for (const Vector3& p : positions) bounds.Encapsulate(p);
}

void Mesh::Clear() {
  name.clear();
  positions.clear();
  normals.clear();
  uvs.clear();
  for (auto& indices : submeshes) indices.clear();
  capSubmesh = -1;
  bounds = Bounds{};
}

// Sums dot(a, cross(b, c)), six times the signed volume of the tetrahedron from the origin to a
// triangle; on a closed mesh the parts outside the solid cancel.
double MeshVolume(const Mesh& mesh) {
  double volume = 0.0;
  for (const auto& indices : mesh.submeshes) {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
      const glm::dvec3 a(mesh.positions[indices[i]]);
      const glm::dvec3 b(mesh.positions[indices[i + 1]]);
      const glm::dvec3 c(mesh.positions[indices[i + 2]]);
      volume += glm::dot(a, glm::cross(b, c));
    }
  }
  return volume / 6.0;
}

}  // namespace Engine
