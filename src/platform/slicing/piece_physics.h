#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/collider.h"

namespace Engine {

class SceneObject;

// A cut piece's hull: its corners in the piece's local space, and the physics shape worked out
// from them (on the cut's worker) at the original's world scale.
struct PieceHull {
  std::vector<Vector3> corners;
  PreparedHull shape;
};

// What a cut piece needs from physics, kept behind one seam: a convex hull collider from the
// piece's hull corners (in the piece's local space) in place of the original's colliders, with
// the original's trigger flag, and the copied rigid body's mass scaled to the piece's share of
// the original's volume. Runs on the piece before it joins its scene.
class PiecePhysics {
public:
  virtual ~PiecePhysics() = default;
  // It may take the hull over.
  virtual void SetUpPiece(SceneObject& piece, const SceneObject& original, PieceHull&& hull, double volumeShare) = 0;

  // Pieces made ahead of their cut (so that applying a cut allocates nothing) take the set-up in
  // two steps: ShapePiece, once, when the piece is made ahead, gives it its physics components;
  // FillPiece, at the cut, sets them from the cut as SetUpPiece would. A physics that has no
  // such steps says so by returning false from ShapePiece, and its pieces are made at the cut.
  virtual bool ShapePiece(SceneObject& /*piece*/) { return false; }
  virtual void FillPiece(SceneObject& /*piece*/, const SceneObject& /*original*/, PieceHull&& /*hull*/,
                         double /*volumeShare*/) {}
};

// The physics the kit uses for pieces: the physics module's bodies and colliders unless a test
// installs its own; installing none puts those back.
PiecePhysics& InstalledPiecePhysics();
void InstallPiecePhysics(std::unique_ptr<PiecePhysics> physics);

}  // namespace Engine
