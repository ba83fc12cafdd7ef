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
    const Collider* originalCollider = original.GetComponent<Collider>();
    // The copies of the original's colliders go before the piece joins its scene, so they
    // never enter the world.
    for (Collider* copied : piece.GetComponents<Collider>()) {
      copied->SetEnabled(false);
      Destroy(*copied);
    }
    auto& hull = piece.AddComponent<ConvexHullCollider>();
    hull.points = std::move(pieceHull.corners);
    hull.prepared = std::move(pieceHull.shape);
    hull.isTrigger = originalCollider && originalCollider->isTrigger;
    if (originalCollider) hull.SetEnabled(originalCollider->Enabled());
    const Rigidbody* originalBody = original.GetComponent<Rigidbody>();
    if (Rigidbody* body = piece.GetComponent<Rigidbody>(); body && originalBody) {
      body->CopySettingsFrom(*originalBody, true);
      body->mass = static_cast<float>(originalBody->mass * volumeShare);
    }
  }
};

std::unique_ptr<PiecePhysics>& Installed() {
  static std::unique_ptr<PiecePhysics> physics = std::make_unique<BodyPiecePhysics>();
  return physics;
}

}  // namespace

PiecePhysics& InstalledPiecePhysics() { return *Installed(); }

void InstallPiecePhysics(std::unique_ptr<PiecePhysics> physics) {
  Installed() = physics ? std::move(physics) : std::make_unique<BodyPiecePhysics>();
}

}  // namespace Engine
