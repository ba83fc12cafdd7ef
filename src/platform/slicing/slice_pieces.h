#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/mesh/mesh.h"
#include "platform/slicing/piece_physics.h"

namespace Engine {

class Material;
class SceneObject;

// Makes one piece of a cut original as a new scene object beside it: a copy of the original
// alone, named `name`, showing `mesh`, with the cap material on the mesh's cap slot, its slicers
// remembering `sliceId` besides the passes that cut the original, and its physics set up through
// the installed PiecePhysics. None when the original's place is going away.
// The mesh and hull are taken over as they are.
SceneObject* MakeSlicePiece(SceneObject& original, std::shared_ptr<const Mesh> mesh, PieceHull&& hull,
                            double volumeShare, std::string name, int sliceId, Material* capMaterial);

}  // namespace Engine
