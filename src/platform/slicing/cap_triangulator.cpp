#include "platform/slicing/cap_triangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {
namespace {

double Cross2(const Point2& a, const Point2& b, const Point2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Same(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }

// Whether p lies in the counter-clockwise triangle abc, on its edges, or within `slack` (twice
// an area) outside them.
bool InTriangle(const Point2& a, const Point2& b, const Point2& c, const Point2& p, double slack = 0.0) {
  return Cross2(a, b, p) >= -slack && Cross2(b, c, p) >= -slack && Cross2(c, a, p) >= -slack;
}

bool InLoop(std::span<const Point2> points, std::span<const std::uint32_t> loop, const Point2& p) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Point2& a = points[loop[i]];
    const Point2& b = points[loop[j]];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

double SignedArea2(std::span<const Point2> points, std::span<const std::uint32_t> loop) {
  double area = 0.0;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const Point2& a = points[loop[j]];
    const Point2& b = points[loop[i]];
    area += a.x * b.y - b.x * a.y;
  }
  return area;
}

double CapTriangulator::Cross(int a, int b, int c) const { return Cross2(At(a), At(b), At(c)); }

bool CapTriangulator::MayBlock(int node) const {
  const Point2& a = At(_prev[node]);
  const Point2& b = At(node);
  const Point2& c = At(_next[node]);
  const double in = std::hypot(b.x - a.x, b.y - a.y), out = std::hypot(c.x - b.x, c.y - b.y);
  return Cross2(a, b, c) <= 1e-6 * in * out;
}

void CapTriangulator::Triangulate(std::span<const Point2> points, std::span<const std::uint32_t> loops,
                                  std::span<const std::uint32_t> loopStarts, std::vector<std::uint32_t>& triangles) {
  _points = &points;
  _loops.clear();
  _holes.clear();
  _nodePoint.clear();
  _prev.clear();
  _next.clear();
  if (loopStarts.size() < 2) return;

  // Loops whose area is lost in rounding (a back-and-forth chain, a sliver) are not filled.
  double extent = 0.0;
  for (const std::uint32_t index : loops) extent = std::max({extent, std::abs(points[index].x), std::abs(points[index].y)});
  const double minimumArea = extent * extent * 1e-12;
  _slack = minimumArea;
  for (std::size_t k = 0; k + 1 < loopStarts.size(); ++k) {
    Loop loop{loopStarts[k], loopStarts[k + 1]};
    if (loop.end - loop.start < 3) continue;
    const auto span = loops.subspan(loop.start, loop.end - loop.start);
    loop.area = SignedArea2(points, span) * 0.5;
    if (std::abs(loop.area) <= minimumArea) continue;
    loop.maxX = -std::numeric_limits<double>::infinity();
    for (const std::uint32_t index : span) loop.maxX = std::max(loop.maxX, points[index].x);
    _loops.push_back(loop);
  }
  for (std::size_t h = 0; h < _loops.size(); ++h) {
    Loop& hole = _loops[h];
    if (hole.area > 0.0) continue;
    const Point2& probe = points[loops[hole.start]];
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t o = 0; o < _loops.size(); ++o) {
      const Loop& outer = _loops[o];
      if (outer.area <= 0.0 || outer.area >= best) continue;
      if (InLoop(points, loops.subspan(outer.start, outer.end - outer.start), probe)) {
        best = outer.area;
        hole.outer = static_cast<int>(o);
      }
    }
  }
  for (std::size_t o = 0; o < _loops.size(); ++o) {
    if (_loops[o].area <= 0.0) continue;
    const int outerNode = AddRing(loops.subspan(_loops[o].start, _loops[o].end - _loops[o].start));
    // Holes from the rightmost in, so each bridge sees the ones joined before it.
    _holes.clear();
    for (std::size_t h = 0; h < _loops.size(); ++h) {
      if (_loops[h].outer == static_cast<int>(o)) _holes.push_back(static_cast<int>(h));
    }
    std::sort(_holes.begin(), _holes.end(), [&](int a, int b) { return _loops[a].maxX > _loops[b].maxX; });
    for (const int h : _holes) {
      const int holeNode = AddRing(loops.subspan(_loops[h].start, _loops[h].end - _loops[h].start));
      Bridge(outerNode, holeNode);
    }
    ClipEars(outerNode, triangles);
  }
}

int CapTriangulator::AddRing(std::span<const std::uint32_t> loopPoints) {
  const int first = static_cast<int>(_nodePoint.size());
  const int count = static_cast<int>(loopPoints.size());
  for (int i = 0; i < count; ++i) {
    _nodePoint.push_back(loopPoints[static_cast<std::size_t>(i)]);
    _prev.push_back(first + (i + count - 1) % count);
    _next.push_back(first + (i + 1) % count);
  }
  return first;
}

// The bridge of a hole that touches nothing: from the hole's rightmost point along +x to the
// nearest outline edge, and to a point of that edge's that it can see.
bool CapTriangulator::Sight(int outerNode, int holeNode, int& mOut, int& pOut) const {
  int m = holeNode;
  for (int n = _next[holeNode]; n != holeNode; n = _next[n]) {
    if (At(n).x > At(m).x) m = n;
  }
  const Point2 mp = At(m);
  double bestX = std::numeric_limits<double>::infinity();
  int p = -1;
  int node = outerNode;
  do {
    const int next = _next[node];
    const Point2& a = At(node);
    const Point2& b = At(next);
    if (a.y != b.y && ((a.y <= mp.y && b.y >= mp.y) || (b.y <= mp.y && a.y >= mp.y))) {
      const double x = a.x + (mp.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x >= mp.x && x < bestX) {
        bestX = x;
        if (x == a.x && a.y == mp.y) p = node;
        else if (x == b.x && b.y == mp.y) p = next;
        else p = a.x > b.x ? node : next;
      }
    }
    node = next;
  } while (node != outerNode);
  if (p < 0) return false;

  const Point2 hit{bestX, mp.y};
  if (!Same(At(p), hit)) {
    // A reflex point inside the triangle (m, hit, p) would block the view: take the one closest
    // in angle to the ray instead.
    const Point2 pp = At(p);
    const bool ccw = Cross2(mp, hit, pp) >= 0.0;
    const Point2& a = mp;
    const Point2& b = ccw ? hit : pp;
    const Point2& c = ccw ? pp : hit;
    double bestTan = std::numeric_limits<double>::infinity();
    double bestDistance = std::numeric_limits<double>::infinity();
    int candidate = p;
    node = outerNode;
    do {
      const Point2& q = At(node);
      if (node != p && q.x >= mp.x && !Same(q, mp) && IsReflex(node) && InTriangle(a, b, c, q)) {
        const double dx = q.x - mp.x;
        const double tangent = dx > 0.0 ? std::abs(q.y - mp.y) / dx : std::numeric_limits<double>::infinity();
        const double distance = dx * dx + (q.y - mp.y) * (q.y - mp.y);
        if (tangent < bestTan || (tangent == bestTan && distance < bestDistance)) {
          bestTan = tangent;
          bestDistance = distance;
          candidate = node;
        }
      }
      node = _next[node];
    } while (node != outerNode);
    p = candidate;
  }
  mOut = m;
  pOut = p;
  return true;
}

bool CapTriangulator::Bridge(int outerNode, int holeNode) {
  int m = -1;
  int p = -1;
  // A hole that touches the outline at a point joins it there.
  int h = holeNode;
  do {
    int o = outerNode;
    do {
      if (Same(At(h), At(o))) {
        m = h;
        p = o;
        break;
      }
      o = _next[o];
    } while (o != outerNode);
    h = _next[h];
  } while (m < 0 && h != holeNode);
  if (m < 0 && !Sight(outerNode, holeNode, m, p)) return false;
  const int m2 = static_cast<int>(_nodePoint.size());
  _nodePoint.push_back(_nodePoint[m]);
  _prev.push_back(0);
  _next.push_back(0);
  const int p2 = m2 + 1;
  _nodePoint.push_back(_nodePoint[p]);
  _prev.push_back(0);
  _next.push_back(0);
  const int mPrev = _prev[m];
  const int pNext = _next[p];
  _next[p] = m;
  _prev[m] = p;
  _next[mPrev] = m2;
  _prev[m2] = mPrev;
  _next[m2] = p2;
  _prev[p2] = m2;
  _next[p2] = pNext;
  _prev[pNext] = p2;
  return true;
}

void CapTriangulator::ClipEars(int startNode, std::vector<std::uint32_t>& triangles) {
  const std::size_t nodeCount = _nodePoint.size();
  _removed.assign(nodeCount, 0);
  _reflex.assign(nodeCount, 0);
  _reflexNodes.clear();
  int count = 0;
  int node = startNode;
  do {
    ++count;
    if (MayBlock(node)) {
      _reflex[node] = 1;
      _reflexNodes.push_back(node);
    }
    node = _next[node];
  } while (node != startNode);

  // Points where the outline meets itself (bridge ends, outlines touching at a corner).
  _twinNodes.clear();
  node = startNode;
  do {
    _twinNodes.push_back(node);
    node = _next[node];
  } while (node != startNode);
  std::sort(_twinNodes.begin(), _twinNodes.end(), [&](int a, int b) {
    return At(a).x != At(b).x ? At(a).x < At(b).x : At(a).y < At(b).y;
  });
  {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _twinNodes.size(); ++i) {
      const bool twin = (i > 0 && Same(At(_twinNodes[i]), At(_twinNodes[i - 1]))) ||
                        (i + 1 < _twinNodes.size() && Same(At(_twinNodes[i]), At(_twinNodes[i + 1])));
      if (twin) _twinNodes[kept++] = _twinNodes[i];
    }
    _twinNodes.resize(kept);
  }
  // Whether the outline leaves a twin of an ear's corner into the ear: direction d from the
  // corner runs between the ear's two edges there.
  auto enters = [](const Point2& corner, const Point2& toOne, const Point2& toOther, const Point2& d) {
    const double ex = toOne.x - corner.x, ey = toOne.y - corner.y;
    const double fx = toOther.x - corner.x, fy = toOther.y - corner.y;
    return ex * d.y - ey * d.x > 0.0 && d.x * fy - d.y * fx > 0.0;
  };

  auto isEar = [&](int prev, int tip, int next) {
    const Point2& a = At(prev);
    const Point2& b = At(tip);
    const Point2& c = At(next);
    if (Cross2(a, b, c) <= 0.0) return false;
    const double minX = std::min({a.x, b.x, c.x}) - _slack, maxX = std::max({a.x, b.x, c.x}) + _slack;
    const double minY = std::min({a.y, b.y, c.y}) - _slack, maxY = std::max({a.y, b.y, c.y}) + _slack;
    for (const int r : _reflexNodes) {
      if (!_reflex[r] || _removed[r] || r == prev || r == tip || r == next) continue;
      const Point2& q = At(r);
      if (q.x < minX || q.x > maxX || q.y < minY || q.y > maxY) continue;
      // Twins of the corners made by bridges may touch the ear.
      if (Same(q, a) || Same(q, b) || Same(q, c)) continue;
      // A point on a side of the ear, or as near it as rounding can tell, blocks it too: the
      // diagonal would pass through it.
      if (InTriangle(a, b, c, q, _slack)) return false;
    }
    for (const int t : _twinNodes) {
      if (_removed[t] || t == prev || t == tip || t == next) continue;
      const Point2& q = At(t);
      const Point2* corner = nullptr;
      const Point2 *one = nullptr, *other = nullptr;
      if (Same(q, a)) corner = &a, one = &b, other = &c;
      else if (Same(q, b)) corner = &b, one = &c, other = &a;
      else if (Same(q, c)) corner = &c, one = &a, other = &b;
      if (!corner) continue;
      for (const int neighbour : {_prev[t], _next[t]}) {
        const Point2& n = At(neighbour);
        const Point2 d{n.x - q.x, n.y - q.y};
        if (enters(*corner, *one, *other, d)) return false;
      }
    }
    return true;
  };
  auto emit = [&](int prev, int tip, int next) {
    triangles.push_back(_nodePoint[prev]);
    triangles.push_back(_nodePoint[tip]);
    triangles.push_back(_nodePoint[next]);
  };
  // Takes `gone` out of the outline. Exactly, that only makes its neighbours more convex; in
  // rounding a nearly flat corner may turn the other way, and then it must be checked again.
  auto unlink = [&](int prev, int gone, int next) {
    _removed[gone] = 1;
    _next[prev] = next;
    _prev[next] = prev;
    for (const int neighbour : {prev, next}) {
      const bool reflex = MayBlock(neighbour);
      if (reflex && !_reflex[neighbour]) _reflexNodes.push_back(neighbour);
      _reflex[neighbour] = reflex;
    }
  };

  int misses = 0;
  node = startNode;
  while (count > 3) {
    const int prev = _prev[node];
    const int next = _next[node];
    // A corner repeated by a bridge of no length goes without a triangle.
    if (_nodePoint[node] == _nodePoint[next]) {
      unlink(prev, node, next);
      --count;
      misses = 0;
      node = next;
      continue;
    }
    // After a full round without an ear the outline is degenerate (rounding, or a touching
    // bridge): cut the corner anyway so the fill still closes and the loop ends.
    if (misses > count || isEar(prev, node, next)) {
      emit(prev, node, next);
      unlink(prev, node, next);
      --count;
      misses = 0;
      node = next;
    } else {
      ++misses;
      node = next;
    }
  }
  emit(_prev[node], node, _next[node]);
}

}  // namespace Engine
