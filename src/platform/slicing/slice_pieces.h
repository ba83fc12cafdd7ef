#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/copy.h"
#include "platform/core/math.h"
#include "platform/mesh/mesh.h"
#include "platform/slicing/piece_physics.h"

namespace Engine {

class Material;
class SceneObject;

// One piece of a later cut, made ahead (when a part joins its scene) so that applying the cut
// allocates nothing: a copy of the original alone with the piece's name, its physics shaped, and
// room for the cap material and the passes it inherits. Its own slicer can hold blanks for the
// pieces it will be cut into in turn.
struct PieceBlank {
  std::unique_ptr<ReusableCopy> copy;
  const PiecePhysics* physics = nullptr;  // the one that shaped it; another makes its pieces itself
};

// A blank for the piece of `original` named with `suffix`; none when the original's components
// cannot be copied in place or the installed physics makes its pieces at the cut.
std::unique_ptr<PieceBlank> MakePieceBlank(const SceneObject& original, std::string_view suffix);

// Makes one piece of a cut original beside it: a copy of the original alone, named with the
// original's name and `suffix`, showing `mesh`, with the cap material on the mesh's cap slot, its
// slicers remembering `sliceId` besides the passes that cut the original, and its physics set up
// through the installed PiecePhysics. Made from `blank` when one is given and still fits the
// original, else copied now. None when the original's place is going away.
// The mesh and hull are taken over as they are.
SceneObject* MakeSlicePiece(SceneObject& original, std::unique_ptr<PieceBlank> blank, std::shared_ptr<const Mesh> mesh,
                            PieceHull&& hull, double volumeShare, std::string_view suffix, int sliceId,
                            Material* capMaterial);

}  // namespace Engine
