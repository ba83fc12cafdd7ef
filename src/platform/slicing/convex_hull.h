#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace Engine {

// The corners of the convex hull of a point cloud (quickhull), for the collider of a cut piece.
// Keeps its buffers between calls, so one per worker thread.
class ConvexHullBuilder {
public:
  // Replaces `corners` with the points of `points` that are corners of their hull, each once,
  // in the order of `points`. A cloud without volume (flat, a line, a point) gives its distinct
  // extreme points along the axes instead.
  void Build(std::span<const Vector3> points, std::vector<Vector3>& corners);

private:
  struct Face {
    int v[3];
    int adjacent[3];  // the face across edge (v[i], v[i + 1])
    glm::dvec3 normal;
    double offset;
    int firstOutside;  // head of the list of points above this face, -1 when none
    bool alive;
    bool visible;
  };
  struct HorizonEdge {
    int face;
    int edge;
  };

  double Distance(const Face& face, int point) const { return glm::dot(face.normal, _points[point]) - face.offset; }
  int AddFace(int a, int b, int c);
  void Horizon(int eye, int face, int crossedEdge);
  void Extremes(std::span<const Vector3> points, std::vector<Vector3>& corners) const;

  std::vector<glm::dvec3> _points;
  std::vector<std::uint32_t> _source;  // for each distinct point, its first index in the input
  std::vector<std::uint32_t> _seen;    // hash table of distinct points, UINT32_MAX where free
  std::vector<int> _nextOutside;
  std::vector<Face> _faces;
  std::vector<int> _visibleFaces;
  std::vector<HorizonEdge> _horizon;
  std::vector<int> _newFaces;
  std::vector<int> _pending;
  std::vector<char> _corner;
  double _epsilon = 0.0;
};

}  // namespace Engine
