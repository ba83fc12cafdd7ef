#include "platform/slicing/piece_physics.h"

namespace Engine {
namespace {
std::unique_ptr<PiecePhysics>& Installed() {
  static std::unique_ptr<PiecePhysics> physics;
  return physics;
}
}  // namespace

PiecePhysics* InstalledPiecePhysics() { return Installed().get(); }
void InstallPiecePhysics(std::unique_ptr<PiecePhysics> physics) { Installed() = std::move(physics); }

}  // namespace Engine
