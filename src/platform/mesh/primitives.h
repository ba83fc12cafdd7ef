#pragma once

#include <span>

#include "platform/mesh/mesh.h"

namespace Engine {

// Meshes made in code, so authors need no model files. Every primitive is centred on its
// object's origin, closed (except Plane) and winds outward, with smooth normals on curved
// surfaces, hard edges at creases, and uvs that wrap once around curved surfaces and map flat
// faces into 0..1.

// A box of the given size along x, y and z.
Mesh MakeBox(const Vector3& size = Vector3(1.0f));
// An upright cylinder along y; `rings` bands of the side between the flat ends.
Mesh MakeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 1);
// A uv sphere: `segments` around y, `rings` from pole to pole.
Mesh MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// An upright capsule of total height `height` (at least 2 × radius).
Mesh MakeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
// A flat, one-sided square in the xz plane facing +y, split into `subdivisions` squares a side.
Mesh MakePlane(float width = 10.0f, float depth = 10.0f, int subdivisions = 1);
// A playing card: a thin box with rounded corners, lying in the xz plane, `thickness` along y.
Mesh MakeCard(float width = 0.63f, float length = 0.88f, float thickness = 0.02f, float cornerRadius = 0.05f,
              int cornerSegments = 4);

// A profile revolved about the y axis, for bottle-like parts. Each point is (radius, y), listed
// along the outside of the solid from bottom to top. An open profile whose ends are off the axis
// is closed with flat discs; a closed profile (the last point joins the first) makes a ring.
// Joints turning by more than `creaseDegrees` get hard normals.
struct LatheOptions {
  int segments = 24;
  bool closed = false;
  float creaseDegrees = 40.0f;
};
Mesh MakeLathe(std::span<const Vector2> profile, const LatheOptions& options = {});

}  // namespace Engine
