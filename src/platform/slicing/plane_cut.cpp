/*
 * Cuts a triangle mesh by a plane into a negative and a positive piece. Run sorts vertices by
 * side, passes whole triangles to one piece and splits those that cross, copying vertices into a
 * piece when first needed. Meanwhile it gathers directed edges lying in the plane, between points
 * merged by position, since vertices at one place may differ in normal or uv. Cap then chains each
 * piece's edges into loops and fills them. All scratch data sits in the workspace, which is reset
 * for each cut, so two cuts must not share one at the same time.
 */
#include "platform/slicing/plane_cut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/bits.h"

namespace Engine {

// The steps of one cut over a workspace's buffers.
class PlaneCutter {
public:
  // Keeps references only, so everything passed in must outlive the cutter. Index 0 is the
  // negative piece and 1 the positive one throughout. The mesh must not be one of the outputs,
  // because Run clears those first.
  PlaneCutter(const Mesh& mesh, CutWorkspace& ws, Mesh& negative, Mesh& positive)
      : _mesh(mesh), _ws(ws), _out{&negative, &positive} {}

  bool Run(const Plane& plane, CutStats* stats, bool fillCaps);

private:
  using Segment = CutWorkspace::Segment;

  // Copies vertex v into the piece on first use and remembers its index there; -1 means not copied
  // yet. A vertex on the plane can end up in both pieces.
  std::uint32_t Vertex(int piece, std::uint32_t v) {
    std::int32_t& mapped = _ws._map[piece][v];
    if (mapped < 0) mapped = static_cast<std::int32_t>(_out[piece]->AddVertex(_mesh.positions[v], Normal(v), Uv(v)));
    return static_cast<std::uint32_t>(mapped);
  }
  // A mesh without normals or uvs gets zeros, so each output vertex still has all its attributes.
  Vector3 Normal(std::uint32_t v) const { return v < _mesh.normals.size() ? _mesh.normals[v] : Vector3(0.0f); }
  Vector2 Uv(std::uint32_t v) const { return v < _mesh.uvs.size() ? _mesh.uvs[v] : Vector2(0.0f); }

  std::uint32_t PointOf(const Vector3& p);
  // Remembers the merged point of a vertex, so the hash lookup runs once per vertex.
  std::uint32_t VertexPoint(std::uint32_t v) {
    std::int32_t& point = _ws._vertexPoint[v];
    if (point < 0) point = static_cast<std::int32_t>(PointOf(_mesh.positions[v]));
    return static_cast<std::uint32_t>(point);
  }
  // The vertex where the plane crosses the edge between a and b (same index in both pieces).
  const CutWorkspace::EdgeSlot& CutEdge(std::uint32_t a, std::uint32_t b);

  void Emit(int piece, std::uint32_t slot, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto& indices = _out[piece]->submeshes[slot];
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
  void SplitTriangle(std::uint32_t slot, const std::uint32_t (&v)[3], const std::int8_t (&s)[3]);
  // A cut edge, given as the negative piece's surface runs along it; the positive piece's runs
  // the other way.
  void Segments(const Segment& negativeDirection) {
    _ws._segments[0].push_back(negativeDirection);
    _ws._segments[1].push_back({negativeDirection.to, negativeDirection.from});
  }
  void CancelInPlaneEdges(int piece);
  void Cap(int piece, CutStats* stats);

  const Mesh& _mesh;
  CutWorkspace& _ws;
  Mesh* _out[2];
  glm::dvec3 _normal{0.0};
  std::uint32_t _capSlot = 0;
  // Triangles, whole or split, that reach off the plane on each side; a piece with none has no
  // volume.
  std::size_t _strict[2] = {0, 0};
};

// Gives positions with the same bits the same point index. There is no tolerance, so outlines join
// up only because CutEdge computes a shared edge's point identically each time.
std::uint32_t PlaneCutter::PointOf(const Vector3& p) {
  std::uint32_t bits[3];
  for (int i = 0; i < 3; ++i) {
    // +0 and -0 are one point.
    const float value = p[i] == 0.0f ? 0.0f : p[i];
    bits[i] = BitCast<std::uint32_t>(value);
  }
  auto& table = _ws._pointTable;
  // The mask needs a power-of-two table, and probing needs a free slot to stop at; Run sizes the
  // table for both.
  const std::size_t mask = table.size() - 1;
  std::size_t slot = ((bits[0] * 0x9E3779B1u) ^ (bits[1] * 0x85EBCA77u) ^ (bits[2] * 0xC2B2AE3Du)) & mask;
  for (;;) {
    auto& entry = table[slot];
    if (entry.index == UINT32_MAX) {
      std::memcpy(entry.bits, bits, sizeof bits);
      entry.index = static_cast<std::uint32_t>(_ws._points.size());
      _ws._points.push_back(p);
      return entry.index;
    }
    if (std::memcmp(entry.bits, bits, sizeof bits) == 0) return entry.index;
    slot = (slot + 1) & mask;
  }
}

// Returns the cut vertex of an edge, making it on first use. The reference stays good for the
// whole cut because the table is never resized while triangles are split.
const CutWorkspace::EdgeSlot& PlaneCutter::CutEdge(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  // Ordering the ends gives both directions one key, and adding 1 keeps 0 free to mean an empty
  // slot, even for the edge (0, 0).
  const std::uint64_t key = ((std::uint64_t{a} << 32) | b) + 1;
  auto& table = _ws._edges;
  const std::size_t mask = table.size() - 1;
  std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  for (;;) {
    auto& entry = table[slot];
    if (entry.key == key) return entry;
    if (entry.key == 0) break;
    slot = (slot + 1) & mask;
  }
  // Interpolate from the lexicographically smaller end, so every triangle meeting this edge in
  // space (whatever its vertex indices) gets a bit-identical point.
  const Vector3& pa = _mesh.positions[a];
  const Vector3& pb = _mesh.positions[b];
  const bool swap = std::lexicographical_compare(&pb[0], &pb[0] + 3, &pa[0], &pa[0] + 3);
  const std::uint32_t from = swap ? b : a, to = swap ? a : b;
  const float df = _ws._distance[from], dt = _ws._distance[to];
  // The ends lie on opposite sides, so the divisor cannot be zero: distances -1 and 3 give t =
  // 0.25.
  const float t = df / (df - dt);
  const Vector3& p0 = _mesh.positions[from];
  const Vector3 position = p0 + (_mesh.positions[to] - p0) * t;
  Vector3 normal = glm::mix(Normal(from), Normal(to), t);
  const float length = glm::length(normal);
  // Opposite normals can cancel out; the zero normal is then kept rather than divided by zero.
  if (length > 0.0f) normal /= length;
  const Vector2 uv = glm::mix(Uv(from), Uv(to), t);
  auto& entry = table[slot];
  entry.key = key;
  // Each piece numbers its own vertices, so the two indices are stored separately.
  entry.vertex[0] = _out[0]->AddVertex(position, normal, uv);
  entry.vertex[1] = _out[1]->AddVertex(position, normal, uv);
  entry.point = PointOf(position);
  return entry;
}

// Expects at least one vertex on each side of the plane, so at most one lies on it. The pieces
// keep the triangle's winding and submesh.
void PlaneCutter::SplitTriangle(std::uint32_t slot, const std::uint32_t (&v)[3], const std::int8_t (&s)[3]) {
  // Turn the triangle (keeping its winding) so the vertex that is alone comes first: the one on
  // the plane, else the one alone on its side.
  int first = 0;
  if (s[0] != 0 && s[1] != 0 && s[2] != 0) {
    // Signs {1, -1, 1} pick vertex 1: the first and last agree, so the middle one is alone.
    first = s[0] == s[1] ? 2 : (s[0] == s[2] ? 1 : 0);
  } else {
    first = s[0] == 0 ? 0 : (s[1] == 0 ? 1 : 2);
  }
  const std::uint32_t a = v[first], b = v[(first + 1) % 3], c = v[(first + 2) % 3];
  const std::int8_t sa = s[first], sb = s[(first + 1) % 3];
  if (sa == 0) {
    // a on the plane, b and c on opposite sides: one triangle each.
    const auto& cut = CutEdge(b, c);
    const int pieceB = sb < 0 ? 0 : 1;
    const int pieceC = 1 - pieceB;
    Emit(pieceB, slot, Vertex(pieceB, a), Vertex(pieceB, b), cut.vertex[pieceB]);
    Emit(pieceC, slot, Vertex(pieceC, a), cut.vertex[pieceC], Vertex(pieceC, c));
    ++_strict[0];
    ++_strict[1];
    const std::uint32_t pa = VertexPoint(a);
    // The negative part's edge along the plane runs from the cut to a when b is negative (a, b,
    // cut), and from a to the cut when c is (a, cut, c).
    Segments(pieceB == 0 ? Segment{cut.point, pa} : Segment{pa, cut.point});
    return;
  }
  // a alone on its side.
  const auto& ab = CutEdge(a, b);
  const auto& ac = CutEdge(a, c);
  const int lone = sa < 0 ? 0 : 1;
  const int other = 1 - lone;
  Emit(lone, slot, Vertex(lone, a), ab.vertex[lone], ac.vertex[lone]);
  const std::uint32_t vb = Vertex(other, b), vc = Vertex(other, c);
  // The other side is the quad ab, b, c, ac, split along the diagonal from ab to c.
  Emit(other, slot, ab.vertex[other], vb, vc);
  Emit(other, slot, ab.vertex[other], vc, ac.vertex[other]);
  ++_strict[0];
  ++_strict[1];
  // The lone corner's triangle runs from ab to ac and the quad from ac to ab; the one in the
  // negative piece sets the direction.
  Segments(lone == 0 ? Segment{ab.point, ac.point} : Segment{ac.point, ab.point});
}

// Adds the surviving edges to the piece's segments, so it must run before Cap reads them.
void PlaneCutter::CancelInPlaneEdges(int piece) {
  // An edge lying in the plane bounds the piece only when the face across it went to the other
  // piece; a pair running both ways within one piece is inside it.
  auto& edges = _ws._inPlane[piece];
  if (edges.empty()) return;
  // Brings all edges between the same two points together, whichever way they run.
  std::sort(edges.begin(), edges.end(), [](const Segment& x, const Segment& y) {
    const auto kx = std::minmax(x.from, x.to), ky = std::minmax(y.from, y.to);
    return kx != ky ? kx < ky : x.from < y.from;
  });
  auto& out = _ws._segments[piece];
  for (std::size_t i = 0; i < edges.size();) {
    const auto key = std::minmax(edges[i].from, edges[i].to);
    std::size_t j = i;
    std::size_t forward = 0;
    // Counts a group's runs from the lower to the higher index; the surplus direction survives.
    // Three of (2, 5) against one of (5, 2) leave two of (2, 5), and equal counts leave none.
    while (j < edges.size() && std::minmax(edges[j].from, edges[j].to) == key) {
      if (edges[j].from == key.first) ++forward;
      ++j;
    }
    const std::size_t backward = (j - i) - forward;
    const Segment keep = forward > backward ? Segment{key.first, key.second} : Segment{key.second, key.first};
    for (std::size_t k = 0; k < (forward > backward ? forward - backward : backward - forward); ++k) out.push_back(keep);
    i = j;
  }
}

// Chains the piece's segments into closed loops, fills them and adds the triangles to the cap
// submesh. Chains that do not close are left out and counted in the stats.
void PlaneCutter::Cap(int piece, CutStats* stats) {
  CancelInPlaneEdges(piece);
  const auto& segments = _ws._segments[piece];
  const std::size_t pointCount = _ws._points.size();
  if (segments.empty()) return;

  // Outgoing edges per point, then walk them into loops.
  auto& firstOut = _ws._firstOut;
  auto& outEdges = _ws._outEdges;
  // A counting sort: the edges leaving point p sit in `outEdges` from firstOut[p] up to firstOut[p
  // + 1]. Two edges out of point 0 and one out of point 1 give 0, 2, 3.
  firstOut.assign(pointCount + 1, 0);
  for (const Segment& s : segments) ++firstOut[s.from + 1];
  for (std::size_t i = 0; i < pointCount; ++i) firstOut[i + 1] += firstOut[i];
  outEdges.resize(segments.size());
  {
    auto& fill = _ws._loopStarts;  // borrowed as the fill cursor
    fill.assign(firstOut.begin(), firstOut.end() - 1);
    for (std::uint32_t e = 0; e < segments.size(); ++e) outEdges[fill[segments[e].from]++] = e;
  }
  // Coordinates in the cap's plane, with axes u, v such that cross(u, v) is the cap's normal.
  const glm::dvec3 capNormal = piece == 0 ? _normal : -_normal;
  // Picks an axis well away from the normal, since the cross product of near-parallel vectors
  // nearly vanishes.
  const glm::dvec3 helper = std::abs(capNormal.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
  const glm::dvec3 u = glm::normalize(glm::cross(capNormal, helper));
  const glm::dvec3 v = glm::cross(capNormal, u);
  auto& flat = _ws._flat;
  // Flattens all points, so loops and cap triangles can use the same point indices.
  flat.resize(pointCount);
  for (std::size_t p = 0; p < pointCount; ++p) {
    const glm::dvec3 position(_ws._points[p]);
    flat[p] = {glm::dot(position, u), glm::dot(position, v)};
  }

  auto& used = _ws._used;
  used.assign(segments.size(), 0);
  auto& loops = _ws._loops;
  auto& starts = _ws._loopStarts;
  loops.clear();
  starts.clear();
  starts.push_back(0);
  for (std::uint32_t e = 0; e < segments.size(); ++e) {
    // A segment whose ends merged into one point has no direction and would close a loop by
    // itself.
    if (used[e] || segments[e].from == segments[e].to) continue;
    const std::uint32_t begin = segments[e].from;
    const std::size_t loopStart = loops.size();
    used[e] = 1;
    loops.push_back(begin);
    std::uint32_t from = begin;
    std::uint32_t at = segments[e].to;
    bool closed = false;
    // Each step uses up one edge, so a walk cannot take more steps than there are segments.
    for (std::size_t guard = 0; guard <= segments.size(); ++guard) {
      if (at == begin) {
        closed = true;
        break;
      }
      // Where outlines touch at a point, keep to the sharpest turn that keeps the section on the
      // same side, so each outline closes on itself rather than running on into the other.
      std::uint32_t next = UINT32_MAX;
      double bestTurn = 0.0;
      const Point2 back{flat[from].x - flat[at].x, flat[from].y - flat[at].y};
      for (std::uint32_t k = firstOut[at]; k < firstOut[at + 1]; ++k) {
        const std::uint32_t candidate = outEdges[k];
        if (used[candidate]) continue;
        const std::uint32_t to = segments[candidate].to;
        const Point2 out{flat[to].x - flat[at].x, flat[to].y - flat[at].y};
        double turn = std::atan2(back.x * out.y - back.y * out.x, back.x * out.x + back.y * out.y);
        // The turn is measured counter-clockwise from the way back and kept in (0, 2 pi]: going
        // straight on is pi, and doubling back becomes 2 pi instead of 0, which makes it the last
        // choice.
        if (turn <= 0.0) turn += 2.0 * 3.14159265358979323846;
        if (next == UINT32_MAX || turn < bestTurn) {
          next = candidate;
          bestTurn = turn;
        }
      }
      // No unused edge leaves this point, so the chain stays open.
      if (next == UINT32_MAX) break;
      used[next] = 1;
      loops.push_back(at);
      from = at;
      at = segments[next].to;
    }
    // A loop of two points closes but has no area; it is dropped without counting as open.
    if (closed && loops.size() - loopStart >= 3) {
      // The piece's surface runs clockwise around its outline seen from outside the cap; fill
      // counter-clockwise.
      std::reverse(loops.begin() + static_cast<std::ptrdiff_t>(loopStart), loops.end());
      starts.push_back(static_cast<std::uint32_t>(loops.size()));
    } else {
      if (stats && !closed) ++stats->openChains[piece];
      // The dropped edges stay marked as used, so no later walk picks them up.
      loops.resize(loopStart);
    }
  }
  if (starts.size() < 2) return;
  if (stats) stats->outlines[piece] += starts.size() - 1;

  Point2 low{1e300, 1e300}, high{-1e300, -1e300};
  for (const std::uint32_t p : loops) {
    low = {std::min(low.x, flat[p].x), std::min(low.y, flat[p].y)};
    high = {std::max(high.x, flat[p].x), std::max(high.y, flat[p].y)};
  }
  auto& triangles = _ws._capTriangles;
  triangles.clear();
  _ws._triangulator.Triangulate(flat, loops, starts, triangles);

  // One scale for both axes keeps the texture's proportions: a cap 4 by 2 gets uvs up to 1 and
  // 0.5.
  const double scale = std::max({high.x - low.x, high.y - low.y, 1e-30});
  const Vector3 normal(capNormal);
  auto& capVertex = _ws._capVertex;
  // The cap gets its own vertices instead of sharing the surface's, because its normal and uvs
  // differ.
  capVertex.assign(pointCount, -1);
  Mesh& out = *_out[piece];
  auto& indices = out.submeshes[_capSlot];
  for (const std::uint32_t p : triangles) {
    if (capVertex[p] < 0) {
      const Vector2 uv(static_cast<float>((flat[p].x - low.x) / scale), static_cast<float>((flat[p].y - low.y) / scale));
      capVertex[p] = static_cast<std::int32_t>(out.AddVertex(_ws._points[p], normal, uv));
    }
    indices.push_back(static_cast<std::uint32_t>(capVertex[p]));
  }
}

// Returns false with both pieces empty when the plane is undefined, the mesh has no vertices, or
// one side would get nothing but faces lying in the plane.
bool PlaneCutter::Run(const Plane& plane, CutStats* stats, bool fillCaps) {
  _out[0]->Clear();
  _out[1]->Clear();
  if (!plane.IsDefined()) return false;
  const std::size_t vertexCount = _mesh.VertexCount();
  if (vertexCount == 0) return false;
  const double length = glm::length(glm::dvec3(plane.normal));
  _normal = glm::dvec3(plane.normal) / length;
  // The plane need not have a unit normal, so its distance is divided too: normal (0, 2, 0) with
  // distance 4 becomes offset 2.
  const double offset = static_cast<double>(plane.distance) / length;
  const Vector3 size = _mesh.bounds.Size();
  // Relative to the mesh's largest extent, so its bounds must be current: a size of 10 gives 1e-4.
  const float tolerance = 1e-5f * std::max({size.x, size.y, size.z, 1e-6f});

  _ws._distance.resize(vertexCount);
  _ws._side.resize(vertexCount);
  std::size_t below = 0, above = 0, on = 0;
  for (std::size_t i = 0; i < vertexCount; ++i) {
    const glm::dvec3 p(_mesh.positions[i]);
    float d = static_cast<float>(glm::dot(_normal, p) - offset);
    // Snapping the distance itself keeps it in step with the side, so CutEdge gets only ends
    // clearly off the plane. A distance that is not finite counts as on it.
    if (std::abs(d) <= tolerance || !std::isfinite(d)) d = 0.0f;
    _ws._distance[i] = d;
    const std::int8_t side = d < 0.0f ? -1 : (d > 0.0f ? 1 : 0);
    _ws._side[i] = side;
    below += side < 0;
    above += side > 0;
    on += side == 0;
  }
  if (below == 0 || above == 0) return false;

  for (int piece = 0; piece < 2; ++piece) {
    _ws._map[piece].assign(vertexCount, -1);
    _ws._segments[piece].clear();
    _ws._inPlane[piece].clear();
  }
  _ws._vertexPoint.assign(vertexCount, -1);
  _ws._points.clear();
  // Cut edges and outline points: a few per crossing triangle; size the tables for all of them.
  std::size_t crossing = 0;
  for (const auto& indices : _mesh.submeshes) {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      const int mask = int(_ws._side[indices[t]] < 0) | int(_ws._side[indices[t + 1]] < 0) | int(_ws._side[indices[t + 2]] < 0);
      const int maskAbove = int(_ws._side[indices[t]] > 0) | int(_ws._side[indices[t + 1]] > 0) | int(_ws._side[indices[t + 2]] > 0);
      // Adds 1 only for a triangle with vertices on both sides.
      crossing += mask & maskAbove;
    }
  }
  // A crossing triangle has at most two cut edges, so the table stays at most half full: 100
  // crossing triangles make up to 200 edges in 512 slots.
  _ws._edges.assign(BitCeil(std::max<std::size_t>(64, crossing * 4)), {});
  // Outline points are cut points or vertices on the plane; the doubling again leaves half the
  // table free.
  _ws._pointTable.assign(BitCeil(std::max<std::size_t>(64, (crossing * 2 + on) * 2)), {});

  // A mesh that already has a cap submesh puts new caps there too; otherwise one is added after
  // the last, so two submeshes become three with the cap at 2.
  _capSlot = _mesh.capSubmesh >= 0 ? static_cast<std::uint32_t>(_mesh.capSubmesh)
                                   : static_cast<std::uint32_t>(_mesh.submeshes.size());
  const std::size_t slots = std::max<std::size_t>(_mesh.submeshes.size(), _capSlot + 1);
  for (Mesh* out : _out) {
    out->name = _mesh.name;
    out->submeshes.resize(slots);
    out->capSubmesh = static_cast<int>(_capSlot);
    out->positions.reserve(vertexCount / 2 + crossing * 2);
    out->normals.reserve(vertexCount / 2 + crossing * 2);
    out->uvs.reserve(vertexCount / 2 + crossing * 2);
  }

  const auto& side = _ws._side;
  for (std::uint32_t slot = 0; slot < _mesh.submeshes.size(); ++slot) {
    const auto& indices = _mesh.submeshes[slot];
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      const std::uint32_t v[3] = {indices[t], indices[t + 1], indices[t + 2]};
      const std::int8_t s[3] = {side[v[0]], side[v[1]], side[v[2]]};
      const bool anyBelow = s[0] < 0 || s[1] < 0 || s[2] < 0;
      const bool anyAbove = s[0] > 0 || s[1] > 0 || s[2] > 0;
      if (anyBelow && anyAbove) {
        SplitTriangle(slot, v, s);
        continue;
      }
      int piece;
      if (anyBelow || anyAbove) {
        piece = anyBelow ? 0 : 1;
        ++_strict[piece];
      } else {
        // A face lying in the plane closes the piece on the side it does not face.
        const glm::dvec3 a(_mesh.positions[v[0]]), b(_mesh.positions[v[1]]), c(_mesh.positions[v[2]]);
        const double facing = glm::dot(glm::cross(b - a, c - a), _normal);
        // A face without area faces neither way and is dropped.
        if (facing == 0.0) continue;
        piece = facing > 0.0 ? 0 : 1;
      }
      Emit(piece, slot, Vertex(piece, v[0]), Vertex(piece, v[1]), Vertex(piece, v[2]));
      // Edges lying in the plane may bound the piece.
      for (int e = 0; e < 3; ++e) {
        const std::uint32_t from = v[e], to = v[(e + 1) % 3];
        // Held back from the segments, because the triangle across this edge may be in the same
        // piece and cancel it.
        if (side[from] == 0 && side[to] == 0) _ws._inPlane[piece].push_back({VertexPoint(from), VertexPoint(to)});
      }
    }
  }
  // The earlier count covers vertices that no triangle uses, so a side can still turn out empty
  // here. Both pieces are cleared because the other one, or faces in the plane, may already have
  // been written.
  if (_strict[0] == 0 || _strict[1] == 0) {
    _out[0]->Clear();
    _out[1]->Clear();
    return false;
  }
  if (fillCaps) {
    Cap(0, stats);
    Cap(1, stats);
  }
  // Done last, once no more vertices are added.
  _out[0]->RecalculateBounds();
  _out[1]->RecalculateBounds();
  return true;
}

bool CutMesh(const Mesh& mesh, const Plane& plane, CutWorkspace& workspace, Mesh& negative, Mesh& positive,
             CutStats* stats, bool fillCaps) {
  // Reset before the cut, so a failed one does not leave the previous figures behind.
  if (stats) *stats = CutStats{};
  return PlaneCutter(mesh, workspace, negative, positive).Run(plane, stats, fillCaps);
}

}  // namespace Engine
