#pragma once

#include <cstdint>
#include <vector>

#include "platform/mesh/mesh.h"
#include "platform/slicing/cap_triangulator.h"
#include "platform/slicing/plane.h"

namespace Engine {

// The buffers one cut works in, kept between cuts so a warmed-up worker does not allocate for
// them again. One per thread.
class CutWorkspace {
public:
  CutWorkspace() = default;
  CutWorkspace(const CutWorkspace&) = delete;
  CutWorkspace& operator=(const CutWorkspace&) = delete;

private:
  friend class PlaneCutter;
  struct EdgeSlot {
    std::uint64_t key = 0;  // 0 while free
    std::uint32_t vertex[2] = {0, 0};  // the cut vertex in each piece
    std::uint32_t point = 0;   // its outline point
  };
  struct PointSlot {
    std::uint32_t bits[3] = {0, 0, 0};
    std::uint32_t index = UINT32_MAX;  // UINT32_MAX while free
  };
  struct Segment {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
  };

  std::vector<float> _distance;
  std::vector<std::int8_t> _side;
  std::vector<std::int32_t> _map[2];
  std::vector<std::int32_t> _vertexPoint;
  std::vector<EdgeSlot> _edges;
  std::vector<PointSlot> _pointTable;
  std::vector<Vector3> _points;
  std::vector<Segment> _segments[2];
  std::vector<Segment> _inPlane[2];
  std::vector<std::uint32_t> _firstOut;
  std::vector<std::uint32_t> _outEdges;
  std::vector<char> _used;
  std::vector<std::uint32_t> _loops;
  std::vector<std::uint32_t> _loopStarts;
  std::vector<Point2> _flat;
  std::vector<std::uint32_t> _capTriangles;
  std::vector<std::int32_t> _capVertex;
  CapTriangulator _triangulator;
};

// What a cut made besides the two meshes, for checks and traces.
struct CutStats {
  std::size_t outlines[2] = {0, 0};        // closed outlines capped, per piece
  std::size_t openChains[2] = {0, 0};      // cut edges that did not close (open or broken input)
};

// Splits a mesh by a plane given in the mesh's own space. Vertices within a small tolerance of
// the plane count as on it. Triangles across the plane are split, with normals and uvs
// interpolated on the new vertices; the cut edges are joined into closed outlines and filled,
// in the mesh's cap slot (a new last slot unless it has one), with the plane's normal facing out
// of each piece and planar uvs. `negative` gets what lies on the side the normal points away
// from. False, with both outputs left empty, when the plane is not defined or leaves the whole
// mesh on one side. A mesh that is open or not manifold still cuts; caps go where outlines close.
// Without `fillCaps` the pieces stay open along the cut (for measuring the split alone).
bool CutMesh(const Mesh& mesh, const Plane& plane, CutWorkspace& workspace, Mesh& negative, Mesh& positive,
             CutStats* stats = nullptr, bool fillCaps = true);

}  // namespace Engine
