/*
 * Finds the corners of a convex hull by growing it one point at a time. Build drops repeated
 * positions, makes a first tetrahedron, then keeps taking a face that has points above it, adds
 * the farthest of them and replaces the faces that point sees with a fan around their horizon.
 * Points above a face form a linked list through `_nextOutside`, so a point waits at one face at
 * most. Replaced faces are marked dead but stay in `_faces`, which keeps face indices valid.
 * Clouds without volume end in Extremes.
 */
#include "platform/slicing/convex_hull.h"

#include <algorithm>
#include <cmath>

#include "platform/core/bits.h"

namespace Engine {

// The normal follows the winding, so a, b, c must run counter-clockwise seen from outside. A face
// without area gets a zero normal and offset, which puts no point above it. Returns an index
// because push_back may move the faces.
int ConvexHullBuilder::AddFace(int a, int b, int c) {
  Face face{};
  face.v[0] = a;
  face.v[1] = b;
  face.v[2] = c;
  face.adjacent[0] = face.adjacent[1] = face.adjacent[2] = -1;
  const glm::dvec3 n = glm::cross(_points[b] - _points[a], _points[c] - _points[a]);
  const double length = glm::length(n);
  face.normal = length > 0.0 ? n / length : glm::dvec3(0.0);
  face.offset = glm::dot(face.normal, _points[a]);
  face.firstOutside = -1;
  face.alive = true;
  face.visible = false;
  _faces.push_back(face);
  return static_cast<int>(_faces.size() - 1);
}

void ConvexHullBuilder::Extremes(std::span<const Vector3> points, std::vector<Vector3>& corners) const {
  corners.clear();
  if (points.empty()) return;
  // Even entries hold the lowest point along an axis, odd ones the highest; strict comparisons
  // keep the first of equals.
  std::size_t picks[6] = {0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      if (points[i][axis] < points[picks[2 * axis]][axis]) picks[2 * axis] = i;
      if (points[i][axis] > points[picks[2 * axis + 1]][axis]) picks[2 * axis + 1] = i;
    }
  }
  // One point can be extreme along several axes, so repeats are dropped here and at most six
  // corners come out.
  for (const std::size_t pick : picks) {
    if (std::find(corners.begin(), corners.end(), points[pick]) == corners.end()) corners.push_back(points[pick]);
  }
}

// `crossed` is the edge of `start` the walk came in by, or -1 for the first face, which must
// itself be visible to the eye.
void ConvexHullBuilder::Horizon(int eye, int start, int crossed) {
  // Walks the faces the eye sees, edge by edge in winding order, so the edges to faces it does
  // not see come out as one ordered loop.
  Face& face = _faces[static_cast<std::size_t>(start)];
  // Marked before going on, so the walk cannot come back into this face.
  face.visible = true;
  _visibleFaces.push_back(start);
  for (int k = 0; k < 3; ++k) {
    // Starts after the entry edge to keep the winding order: coming in by edge 1, it takes edges 2
    // and 0.
    const int edge = crossed < 0 ? k : (crossed + 1 + k) % 3;
    if (crossed >= 0 && k == 2) break;  // the edge we came in by
    const int neighbour = _faces[static_cast<std::size_t>(start)].adjacent[edge];
    Face& other = _faces[static_cast<std::size_t>(neighbour)];
    if (other.visible) continue;
    if (Distance(other, eye) > _epsilon) {
      const int a = _faces[static_cast<std::size_t>(start)].v[edge];
      // The neighbour runs the shared edge the other way; the search ends only because adjacency
      // is kept mutual.
      int twin = 0;
      while (other.v[twin] != _faces[static_cast<std::size_t>(start)].v[(edge + 1) % 3] || other.v[(twin + 1) % 3] != a) ++twin;
      Horizon(eye, neighbour, twin);
    } else {
      // The edge is stored with its visible face, so Build reads its ends in that face's winding.
      _horizon.push_back({start, edge});
    }
  }
}

void ConvexHullBuilder::Build(std::span<const Vector3> input, std::vector<Vector3>& corners) {
  // Meshes repeat positions (hard edges, seams, both sides of a cut): hull each one once.
  _points.clear();
  _source.clear();
  // At least twice as many slots as points, so probing reaches a free one: 100 points get 256
  // slots.
  _seen.assign(BitCeil(std::max<std::size_t>(16, input.size() * 2)), UINT32_MAX);
  const std::size_t mask = _seen.size() - 1;
  double scale = 0.0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const Vector3& p = input[i];
    // Adding 0.0f turns -0 into +0; the two compare equal and so must hash alike.
    const std::uint32_t bits[3] = {BitCast<std::uint32_t>(p.x + 0.0f), BitCast<std::uint32_t>(p.y + 0.0f),
                                   BitCast<std::uint32_t>(p.z + 0.0f)};
    std::size_t slot = ((bits[0] * 0x9E3779B1u) ^ (bits[1] * 0x85EBCA77u) ^ (bits[2] * 0xC2B2AE3Du)) & mask;
    while (_seen[slot] != UINT32_MAX && input[_source[_seen[slot]]] != p) slot = (slot + 1) & mask;
    if (_seen[slot] != UINT32_MAX) continue;
    _seen[slot] = static_cast<std::uint32_t>(_points.size());
    _source.push_back(static_cast<std::uint32_t>(i));
    _points.emplace_back(p);
    scale = std::max({scale, std::abs(_points.back().x), std::abs(_points.back().y), std::abs(_points.back().z)});
  }
  const int count = static_cast<int>(_points.size());
  // The tolerance grows with the largest coordinate: 10 gives 3e-8.
  _epsilon = std::max(scale, 1e-30) * 1e-9 * 3.0;
  if (count < 4) return Extremes(input, corners);

  // The first tetrahedron: the two extremes farthest apart, the point farthest from their line,
  // the point farthest from that plane.
  int picks[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < count; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      if (_points[i][axis] < _points[picks[2 * axis]][axis]) picks[2 * axis] = i;
      if (_points[i][axis] > _points[picks[2 * axis + 1]][axis]) picks[2 * axis + 1] = i;
    }
  }
  int i0 = picks[0], i1 = picks[1];
  double best = -1.0;
  for (int a = 0; a < 6; ++a) {
    for (int b = a + 1; b < 6; ++b) {
      const double d = glm::distance(_points[picks[a]], _points[picks[b]]);
      if (d > best) {
        best = d;
        i0 = picks[a];
        i1 = picks[b];
      }
    }
  }
  const glm::dvec3 axis = _points[i1] - _points[i0];
  int i2 = -1;
  best = 0.0;
  for (int i = 0; i < count; ++i) {
    const double d = glm::length(glm::cross(axis, _points[i] - _points[i0]));
    if (d > best) {
      best = d;
      i2 = i;
    }
  }
  // The cross product's length is the distance from the line times the axis length, so the limit
  // is scaled alike.
  if (i2 < 0 || best <= _epsilon * glm::length(axis)) return Extremes(input, corners);
  const glm::dvec3 baseNormal = glm::normalize(glm::cross(axis, _points[i2] - _points[i0]));
  int i3 = -1;
  best = 0.0;
  for (int i = 0; i < count; ++i) {
    const double d = std::abs(glm::dot(baseNormal, _points[i] - _points[i0]));
    if (d > best) {
      best = d;
      i3 = i;
    }
  }
  if (i3 < 0 || best <= _epsilon * 10.0) return Extremes(input, corners);
  // Swapping two corners turns the base over, so that its normal points away from i3.
  if (glm::dot(baseNormal, _points[i3] - _points[i0]) > 0.0) std::swap(i1, i2);

  _faces.clear();
  // (i0, i1, i2) now faces away from i3.
  const int f0 = AddFace(i0, i1, i2);
  const int f1 = AddFace(i0, i3, i1);
  const int f2 = AddFace(i1, i3, i2);
  const int f3 = AddFace(i2, i3, i0);
  auto link = [&](int f, int edge, int g) { _faces[static_cast<std::size_t>(f)].adjacent[edge] = g; };
  // Neighbours meet on opposite edges: edge 0 of f0 is (i0, i1) and edge 2 of f1 is (i1, i0).
  link(f0, 0, f1), link(f0, 1, f2), link(f0, 2, f3);
  link(f1, 0, f3), link(f1, 1, f2), link(f1, 2, f0);
  link(f2, 0, f1), link(f2, 1, f3), link(f2, 2, f0);
  link(f3, 0, f2), link(f3, 1, f1), link(f3, 2, f0);

  _nextOutside.assign(_points.size(), -1);
  // A point goes to the first face it is above; one above none is inside and is not looked at
  // again.
  for (int i = 0; i < count; ++i) {
    if (i == i0 || i == i1 || i == i2 || i == i3) continue;
    for (const int f : {f0, f1, f2, f3}) {
      Face& face = _faces[static_cast<std::size_t>(f)];
      if (Distance(face, i) > _epsilon) {
        _nextOutside[i] = face.firstOutside;
        face.firstOutside = i;
        break;
      }
    }
  }
  _pending.assign({f0, f1, f2, f3});
  while (!_pending.empty()) {
    const int current = _pending.back();
    _pending.pop_back();
    // A face may have been replaced since it was pushed.
    if (!_faces[static_cast<std::size_t>(current)].alive || _faces[static_cast<std::size_t>(current)].firstOutside < 0) continue;
    // The point farthest out of this face joins the hull.
    int eye = -1;
    double far = -1.0;
    for (int p = _faces[static_cast<std::size_t>(current)].firstOutside; p >= 0; p = _nextOutside[p]) {
      const double d = Distance(_faces[static_cast<std::size_t>(current)], p);
      if (d > far) {
        far = d;
        eye = p;
      }
    }
    _visibleFaces.clear();
    _horizon.clear();
    Horizon(eye, current, -1);

    _newFaces.clear();
    for (const HorizonEdge& edge : _horizon) {
      const Face& old = _faces[static_cast<std::size_t>(edge.face)];
      // Copied out before AddFace, which may move `_faces` and leave `old` dangling.
      const int a = old.v[edge.edge], b = old.v[(edge.edge + 1) % 3];
      const int beyond = old.adjacent[edge.edge];
      const int made = AddFace(a, b, eye);
      _faces[static_cast<std::size_t>(made)].adjacent[0] = beyond;
      Face& other = _faces[static_cast<std::size_t>(beyond)];
      // The face beyond the horizon still points at the face about to die; its matching edge is
      // turned to the new one.
      for (int k = 0; k < 3; ++k) {
        if (other.v[k] == b && other.v[(k + 1) % 3] == a) other.adjacent[k] = made;
      }
      _newFaces.push_back(made);
    }
    const std::size_t ring = _newFaces.size();
    for (std::size_t k = 0; k < ring; ++k) {
      Face& made = _faces[static_cast<std::size_t>(_newFaces[k])];
      // Each horizon edge ends where the next begins, so fan neighbours are ring neighbours: in a
      // ring of 5, face 4 meets faces 0 and 3.
      made.adjacent[1] = _newFaces[(k + 1) % ring];
      made.adjacent[2] = _newFaces[(k + ring - 1) % ring];
    }
    // The points the lost faces had go to the first new face they are above, or are inside now.
    for (const int f : _visibleFaces) {
      Face& lost = _faces[static_cast<std::size_t>(f)];
      // The faces marked visible all die here, so no live face carries the mark into the next
      // round.
      lost.alive = false;
      for (int p = lost.firstOutside; p >= 0;) {
        // Read first, since moving p to another list overwrites its link.
        const int next = _nextOutside[p];
        if (p != eye) {
          for (const int n : _newFaces) {
            Face& made = _faces[static_cast<std::size_t>(n)];
            if (Distance(made, p) > _epsilon) {
              _nextOutside[p] = made.firstOutside;
              made.firstOutside = p;
              break;
            }
          }
        }
        p = next;
      }
      lost.firstOutside = -1;
    }
    for (const int n : _newFaces) {
      if (_faces[static_cast<std::size_t>(n)].firstOutside >= 0) _pending.push_back(n);
    }
  }

  // Only points still used by a live face are corners; earlier ones may have been swallowed as the
  // hull grew.
  _corner.assign(_points.size(), 0);
  for (const Face& face : _faces) {
    if (!face.alive) continue;
    for (const int v : face.v) _corner[static_cast<std::size_t>(v)] = 1;
  }
  corners.clear();
  for (int i = 0; i < count; ++i) {
    // Takes the input's own value, through the index of its first occurrence.
    if (_corner[static_cast<std::size_t>(i)]) corners.push_back(input[_source[static_cast<std::size_t>(i)]]);
  }
}

}  // namespace Engine
