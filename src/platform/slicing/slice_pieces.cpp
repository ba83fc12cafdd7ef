#include "platform/slicing/slice_pieces.h"

#include <algorithm>

#include "platform/core/copy.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/slicing/piece_physics.h"
#include "platform/slicing/slicer.h"

namespace Engine {

// Slicer keeps its pass memory private; pieces inherit it here.
class SlicePieceAccess {
public:
  static void Inherit(Slicer& piece, const Slicer& original, int sliceId) {
    piece._cutBy = original._cutBy;
    if (!piece.WasCutBy(sliceId)) piece._cutBy.push_back(sliceId);
    piece._cutPending = false;
  }
};

SceneObject* MakeSlicePiece(SceneObject& original, std::shared_ptr<const Mesh> mesh, PieceHull&& hull,
                            double volumeShare, std::string name, int sliceId, Material* capMaterial) {
  SceneObject* parent = original.Parent();
  Scene* scene = original.GetScene();
  if ((parent && parent->IsBeingDestroyed()) || (!parent && !scene)) return nullptr;

  CopyMap map;
  std::unique_ptr<SceneObject> piece = CopyObject(original, map);
  piece->SetName(std::move(name));
  std::shared_ptr<const Mesh> shared = mesh ? std::move(mesh) : std::make_shared<const Mesh>();
  MeshFilter* filter = piece->GetComponent<MeshFilter>();
  if (!filter) filter = &piece->AddComponent<MeshFilter>();
  filter->SetSharedMesh(shared);
  if (auto* renderer = piece->GetComponent<MeshRenderer>()) {
    auto& materials = renderer->materials;
    const std::size_t capSlot = static_cast<std::size_t>(std::max(0, shared->capSubmesh));
    const Ref<Material> cap = capMaterial ? Ref<Material>(capMaterial)
                                          : (materials.empty() ? Ref<Material>() : materials.front());
    // Slots the original had no material for keep showing its last one.
    while (materials.size() < capSlot) materials.push_back(materials.empty() ? cap : materials.back());
    if (materials.size() == capSlot) materials.push_back(cap);
  }
  for (const auto& component : original.Components()) {
    if (auto* slicer = dynamic_cast<const Slicer*>(component.get())) {
      if (auto* copied = dynamic_cast<Slicer*>(map.Find(*slicer))) SlicePieceAccess::Inherit(*copied, *slicer, sliceId);
    }
  }
  InstalledPiecePhysics().SetUpPiece(*piece, original, std::move(hull), volumeShare);
  return parent ? &parent->AdoptChild(std::move(piece)) : &scene->AdoptRoot(std::move(piece));
}

}  // namespace Engine
