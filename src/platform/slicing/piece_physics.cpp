/*
 * Turns a copied object into a cut piece's physics body. SetUpPiece is ShapePiece, which swaps the
 * copied colliders for an empty hull collider, followed by FillPiece, which moves the hull in and
 * takes settings from the original; pieces made ahead get the two steps separately.
 */
#include "platform/slicing/piece_physics.h"

#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace Engine {
namespace {

class BodyPiecePhysics final : public PiecePhysics {
public:
  void SetUpPiece(SceneObject& piece, const SceneObject& original, PieceHull&& pieceHull, double volumeShare) override {
    ShapePiece(piece);
    FillPiece(piece, original, std::move(pieceHull), volumeShare);
  }

  bool ShapePiece(SceneObject& piece) override {
    // The copies of the original's colliders go before the piece joins its scene, so they
    // never enter the world; the hull takes their place.
    for (Collider* copied : piece.GetComponents<Collider>()) Detail::DestroyComponentNow(*copied);
    piece.AddComponent<ConvexHullCollider>();
    return true;
  }

  void FillPiece(SceneObject& piece, const SceneObject& original, PieceHull&& pieceHull, double volumeShare) override {
    const Collider* originalCollider = original.GetComponent<Collider>();
    auto* hullCollider = piece.GetComponent<ConvexHullCollider>();
    // Without the collider from ShapePiece nothing is filled, and the body's mass stays as it is
    // too.
    if (!hullCollider) return;
    ConvexHullCollider& hull = *hullCollider;
    hull.points = std::move(pieceHull.corners);
    hull.prepared = std::move(pieceHull.shape);
    hull.isTrigger = originalCollider && originalCollider->isTrigger;
    if (originalCollider) hull.SetEnabled(originalCollider->Enabled());
    const Rigidbody* originalBody = original.GetComponent<Rigidbody>();
    if (Rigidbody* body = piece.GetComponent<Rigidbody>(); body && originalBody) {
      body->CopySettingsFrom(*originalBody, true);
      // Set after the copied settings so the share has the last word: mass 10 with a share of 0.25
      // gives 2.5.
      body->mass = static_cast<float>(originalBody->mass * volumeShare);
    }
  }
};

std::unique_ptr<PiecePhysics>& Installed() {
  // Built on first use, so it is ready whenever a caller first asks.
  static std::unique_ptr<PiecePhysics> physics = std::make_unique<BodyPiecePhysics>();
  return physics;
}

}  // namespace

PiecePhysics& InstalledPiecePhysics() { return *Installed(); }

// Destroys the physics installed before, so references from InstalledPiecePhysics must not be kept
// across this call.
void InstallPiecePhysics(std::unique_ptr<PiecePhysics> physics) {
  Installed() = physics ? std::move(physics) : std::make_unique<BodyPiecePhysics>();
}

}  // namespace Engine
