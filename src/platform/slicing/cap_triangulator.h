#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

struct Point2 {
  double x = 0.0;
  double y = 0.0;
};

// Fills closed outlines in a plane with triangles: concave outlines, several outlines, and
// outlines with holes (each hole is joined to its outline by a bridge, then the whole is ear
// clipped). Keeps its buffers between calls, so one per worker thread.
class CapTriangulator {
public:
  // `loops` lists point indices, loop after loop; loop k runs from loopStarts[k] to
  // loopStarts[k + 1]. Outer outlines run counter-clockwise, holes clockwise; a hole belongs to
  // the smallest outline around it, and one inside none is left out, as are loops without area.
  // Appends counter-clockwise triangles, as indices into `points`, to `triangles`. Every point of
  // a filled loop is used, so the fill meets the outline edge for edge.
  void Triangulate(std::span<const Point2> points, std::span<const std::uint32_t> loops,
                   std::span<const std::uint32_t> loopStarts, std::vector<std::uint32_t>& triangles);

private:
  struct Loop {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    double area = 0.0;
    int outer = -1;       // for a hole: the loop it belongs to
    double maxX = 0.0;
  };

  int AddRing(std::span<const std::uint32_t> loopPoints);
  bool Bridge(int outerNode, int holeNode);
  bool Sight(int outerNode, int holeNode, int& m, int& p) const;
  void ClipEars(int startNode, std::vector<std::uint32_t>& triangles);
  double Cross(int a, int b, int c) const;
  bool IsReflex(int node) const { return Cross(_prev[node], node, _next[node]) <= 0.0; }
  // Reflex, or so nearly straight that rounding may have the turn wrong: the corners an ear must
  // not hold.
  bool MayBlock(int node) const;
  const Point2& At(int node) const { return (*_points)[_nodePoint[node]]; }

  const std::span<const Point2>* _points = nullptr;
  std::vector<Loop> _loops;
  std::vector<int> _holes;
  std::vector<std::uint32_t> _nodePoint;
  std::vector<int> _prev;
  std::vector<int> _next;
  std::vector<char> _removed;
  std::vector<char> _reflex;
  std::vector<int> _reflexNodes;
  std::vector<int> _twinNodes;
  double _slack = 0.0;  // how near a side of an ear a point may be and still block it  // nodes at the same point as another node (bridges, touching outlines)
};

// Twice the signed area of a polygon; positive when it runs counter-clockwise.
double SignedArea2(std::span<const Point2> points, std::span<const std::uint32_t> loop);

}  // namespace Engine
