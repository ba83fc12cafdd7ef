// The plane cut: cut + caps + the two pieces' hulls on a 2,000- and a 10,000-triangle part, the
// split alone, and applying a finished cut on the main thread (pieces, components, colliders).
// The peer, built when CGAL is installed (scripts/bootstrap bench): its capped clip
// (Polygon_mesh_processing::clip with clip_volume) making both pieces of the same meshes by the
// same plane, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <tuple>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/slicing/cut_workers.h"
#include "platform/slicing/plane_cut.h"
#include "platform/slicing/slice_pieces.h"
#include "platform/slicing/slice_service.h"
#include "platform/slicing/slicer.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"

#ifdef CARDDUEL_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

using namespace Engine;

// Upright cylinders with stacked bands: 50 × 2 × 19 + 2 × 50 = 2,000 and 100 × 2 × 49 + 2 × 100 =
// 10,000 triangles.
const std::shared_ptr<const Mesh>& Part2k() {
  static const auto mesh = std::make_shared<const Mesh>(MakeCylinder(0.5f, 2.0f, 50, 19));
  return mesh;
}
const std::shared_ptr<const Mesh>& Part10k() {
  static const auto mesh = std::make_shared<const Mesh>(MakeCylinder(0.5f, 2.0f, 100, 49));
  return mesh;
}
// A slanted cut through the side and one end, as a card's blade passing a bottle.
const Plane kPlane = Plane::FromPointNormal({0.05f, 0.6f, 0.0f}, {0.35f, 1.0f, 0.2f});

void CutCapsHulls(benchmark::State& state, const std::shared_ptr<const Mesh>& mesh) {
  CutJob job;
  job.mesh = mesh;
  job.plane = kPlane;
  auto buffers = CutWorkers::MakeBuffers();
  for (int warm = 0; warm < 3; ++warm) CutWorkers::Work(job, *buffers);
  const std::uint64_t before = BenchSupport::AllocationCount();
  for (auto _ : state) {
    CutWorkers::Work(job, *buffers);
    benchmark::DoNotOptimize(job.hullCorners[1].data());
  }
  state.counters["allocations/cut"] =
      static_cast<double>(BenchSupport::AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(mesh->TriangleCount());
  state.counters["hull points"] = static_cast<double>(job.hullCorners[0].size() + job.hullCorners[1].size());
}
void BM_CutCapsHulls2k(benchmark::State& state) { CutCapsHulls(state, Part2k()); }
void BM_CutCapsHulls10k(benchmark::State& state) { CutCapsHulls(state, Part10k()); }
BENCHMARK(BM_CutCapsHulls2k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CutCapsHulls10k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The worker's second step after a 2k cut: the pieces' meshes copied at their sizes and their hull
// shapes worked out by the physics library, which the main thread then takes over.
void BM_HandOverPieces2k(benchmark::State& state) {
  CutJob job;
  job.mesh = Part2k();
  job.plane = kPlane;
  auto buffers = CutWorkers::MakeBuffers();
  CutWorkers::Work(job, *buffers);
  for (auto _ : state) {
    CutWorkers::HandOver(job);
    benchmark::DoNotOptimize(job.pieceHulls[1].shape.vertices.data());
  }
  state.counters["shape vertices"] =
      static_cast<double>(job.pieceHulls[0].shape.vertices.size() + job.pieceHulls[1].shape.vertices.size());
}
BENCHMARK(BM_HandOverPieces2k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Split10k(benchmark::State& state) {
  CutWorkspace workspace;
  Mesh negative, positive;
  CutMesh(*Part10k(), kPlane, workspace, negative, positive, nullptr, false);
  for (auto _ : state) {
    CutMesh(*Part10k(), kPlane, workspace, negative, positive, nullptr, false);
    benchmark::DoNotOptimize(negative.positions.data());
  }
}
BENCHMARK(BM_Split10k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The main thread's part: two pieces made beside the original (copies of its renderer, slicer,
// body and collider, a hull collider each) from the meshes and hulls the worker hands over, the
// original switched off. Bullet builds the hull shapes in the next physics step, which is not
// counted here. With pieces made ahead (blanks, as a part that joins its scene whole gets them)
// against pieces copied at the cut, in the same run.
void ApplyFinishedCut(benchmark::State& state, bool madeAhead) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  Material body("Body"), cap("Cap");
  SceneObject& part = scene.CreateObject("Bottle");
  part.AddComponent<MeshFilter>().SetSharedMesh(Part2k());
  part.AddComponent<MeshRenderer>().materials = {&body};
  part.AddComponent<Slicer>().capMaterial = &cap;
  part.AddComponent<Rigidbody>().isKinematic = true;
  part.AddComponent<BoxCollider>();
  runtime.Frame(1.0 / 60.0);
  CutJob job;
  job.mesh = Part2k();
  job.plane = kPlane;
  auto buffers = CutWorkers::MakeBuffers();
  CutWorkers::Work(job, *buffers);
  // The worker hands each piece's mesh and hull over at their exact sizes; applying takes them.
  const auto handOver = [&job](int piece) {
    return std::make_pair(std::make_shared<const Mesh>(job.pieces[piece]), PieceHull{job.hullCorners[piece], {}});
  };
  const auto blank = [&](int piece) {
    return madeAhead ? MakePieceBlank(part, SliceService::PieceSuffix(piece)) : nullptr;
  };
  auto negative = handOver(0), positive = handOver(1);
  auto negativeBlank = blank(0), positiveBlank = blank(1);
  for (auto _ : state) {
    SceneObject* a = MakeSlicePiece(part, std::move(negativeBlank), std::move(negative.first), std::move(negative.second),
                                    0.5, SliceService::PieceSuffix(0), 1, &cap);
    SceneObject* b = MakeSlicePiece(part, std::move(positiveBlank), std::move(positive.first), std::move(positive.second),
                                    0.5, SliceService::PieceSuffix(1), 1, &cap);
    part.SetActive(false);
    state.PauseTiming();
    Destroy(a);
    Destroy(b);
    runtime.ProcessDestructions();
    part.SetActive(true);
    negative = handOver(0);
    positive = handOver(1);
    negativeBlank = blank(0);
    positiveBlank = blank(1);
    state.ResumeTiming();
  }
}
void BM_ApplyFinishedCut(benchmark::State& state) { ApplyFinishedCut(state, false); }
void BM_ApplyFinishedCutMadeAhead(benchmark::State& state) { ApplyFinishedCut(state, true); }
BENCHMARK(BM_ApplyFinishedCut)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ApplyFinishedCutMadeAhead)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

#ifdef CARDDUEL_HAVE_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The same triangles with vertices joined by position, as CGAL's half-edge mesh needs them.
SurfaceMesh ToSurfaceMesh(const Mesh& mesh) {
  SurfaceMesh out;
  std::map<std::tuple<float, float, float>, SurfaceMesh::Vertex_index> joined;
  std::vector<SurfaceMesh::Vertex_index> index(mesh.VertexCount());
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    const Vector3& p = mesh.positions[v];
    const auto key = std::make_tuple(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
    auto found = joined.find(key);
    if (found == joined.end()) found = joined.emplace(key, out.add_vertex(Kernel::Point_3(p.x, p.y, p.z))).first;
    index[v] = found->second;
  }
  for (const auto& triangles : mesh.submeshes) {
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
      out.add_face(index[triangles[t]], index[triangles[t + 1]], index[triangles[t + 2]]);
    }
  }
  return out;
}

void CgalClip(benchmark::State& state, const Mesh& mesh) {
  namespace PMP = CGAL::Polygon_mesh_processing;
  const SurfaceMesh original = ToSurfaceMesh(mesh);
  const Plane plane = kPlane.Normalized();
  // CGAL keeps the side of a plane ax + by + cz + d = 0 that is negative.
  const Kernel::Plane_3 below(plane.normal.x, plane.normal.y, plane.normal.z, -plane.distance);
  const Kernel::Plane_3 above(-plane.normal.x, -plane.normal.y, -plane.normal.z, plane.distance);
  std::size_t faces = 0;
  for (auto _ : state) {
    SurfaceMesh negative = original, positive = original;
    PMP::clip(negative, below, CGAL::parameters::clip_volume(true));
    PMP::clip(positive, above, CGAL::parameters::clip_volume(true));
    faces = negative.number_of_faces() + positive.number_of_faces();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces out"] = static_cast<double>(faces);
}
void BM_CgalClip2k(benchmark::State& state) { CgalClip(state, *Part2k()); }
void BM_CgalClip10k(benchmark::State& state) { CgalClip(state, *Part10k()); }
BENCHMARK(BM_CgalClip2k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CgalClip10k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
#endif

}  // namespace

int main(int argc, char** argv) {
  // In the game a physics world holds Bullet's reserve while cuts run, so hull shapes built on
  // the worker come from kept blocks; hold it here too.
  Engine::PhysicsInternal::BulletMemoryUser bulletMemory;
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  auto report = [&](const char* name, double goal) {
    const double found = reporter.Median(name);
    if (found >= 0.0) std::printf("%s: median %.1f us (goal at most %.0f us)\n", name, found, goal);
  };
  report("BM_CutCapsHulls2k", 300.0);
  report("BM_Split10k", 1000.0);
  report("BM_ApplyFinishedCut", 100.0);
  if (const double handOver = reporter.Median("BM_HandOverPieces2k"); handOver >= 0.0) {
    const double cut = reporter.Median("BM_CutCapsHulls2k");
    std::printf("BM_HandOverPieces2k: median %.1f us on the worker, after the cut (goal at most 300 us", handOver);
    if (cut > 0.0) std::printf("; %.2f x the cut it follows", handOver / cut);
    std::printf(")\n");
  }
  const std::pair<const char*, const char*> pairs[] = {{"BM_CutCapsHulls2k", "BM_CgalClip2k"},
                                                       {"BM_CutCapsHulls10k", "BM_CgalClip10k"}};
  for (const auto& [ours, peer] : pairs) {
    const double a = reporter.Median(ours), b = reporter.Median(peer);
    if (a > 0.0 && b > 0.0) std::printf("%s: %.1f us, %.1f x faster than %s (%.1f us)\n", ours, a, b / a, peer, b);
  }
  return 0;
}
