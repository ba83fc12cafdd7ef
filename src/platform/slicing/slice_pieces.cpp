/*
 * Builds the object for one side of a cut, either from a blank prepared ahead or from a fresh copy
 * of the original. MakePieceBlank does the copying, the physics shaping and the reserving early;
 * MakeSlicePiece later refreshes that blank, or copies on the spot if it cannot be used. Both
 * routes then share the steps for mesh, cap material and slicer memory, and part again at the
 * physics call. The piece is attached to the original's parent or scene last, once it is complete.
 */
#include "platform/slicing/slice_pieces.h"

#include <algorithm>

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
    // A pass already in the list is not added twice.
    if (!piece.WasCutBy(sliceId)) piece._cutBy.push_back(sliceId);
    piece._cutPending = false;
  }
  static void MakeRoom(Slicer& piece, const Slicer& original) {
    piece._cutBy.reserve(original._cutBy.size() + Slicer::kPassRoom);
  }
};

namespace {

// The cap slot's material; slots the original had no material for keep showing its last one.
void AddCapMaterial(MeshRenderer& renderer, std::size_t capSlot, Material* capMaterial) {
  auto& materials = renderer.materials;
  // Taken by value before the list grows, since push_back may move the elements. Without a cap
  // material the first material stands in.
  const Ref<Material> cap = capMaterial ? Ref<Material>(capMaterial)
                                        : (materials.empty() ? Ref<Material>() : materials.front());
  while (materials.size() < capSlot) materials.push_back(materials.empty() ? cap : materials.back());
  // With capSlot 2 and materials {A}, the loop gives {A, A} and this adds the cap as the third. A
  // longer list already has an entry at the cap slot, which stays.
  if (materials.size() == capSlot) materials.push_back(cap);
}

}  // namespace

std::unique_ptr<PieceBlank> MakePieceBlank(const SceneObject& original, std::string_view suffix) {
  std::unique_ptr<ReusableCopy> copy = ReusableCopy::Make(original);
  if (!copy) return nullptr;
  SceneObject& piece = copy->Copy();
  if (!InstalledPiecePhysics().ShapePiece(piece)) return nullptr;
  // Comes after ShapePiece, which may have removed components from the copy.
  copy->ForgetRemovedComponents();
  NameAfter(piece, original.Name(), suffix);
  // Room for what the cut adds: the cap's material (a piece of a piece adds one more) and the pass.
  if (auto* renderer = piece.GetComponent<MeshRenderer>()) renderer->materials.reserve(renderer->materials.size() + 2);
  for (const auto& component : original.Components()) {
    const auto* slicer = dynamic_cast<const Slicer*>(component.get());
    if (!slicer) continue;
    for (const auto& copied : piece.Components()) {
      // There is no CopyMap here, so slicers are paired by exact type. Several of one type only
      // repeat the reserve, which never shrinks a list.
      if (auto* pieceSlicer = dynamic_cast<Slicer*>(copied.get()); pieceSlicer && typeid(*pieceSlicer) == typeid(*slicer)) {
        SlicePieceAccess::MakeRoom(*pieceSlicer, *slicer);
      }
    }
  }
  auto blank = std::make_unique<PieceBlank>();
  blank->copy = std::move(copy);
  blank->physics = &InstalledPiecePhysics();
  return blank;
}

SceneObject* MakeSlicePiece(SceneObject& original, std::unique_ptr<PieceBlank> blank, std::shared_ptr<const Mesh> mesh,
                            PieceHull&& hull, double volumeShare, std::string_view suffix, int sliceId,
                            Material* capMaterial) {
  SceneObject* parent = original.Parent();
  Scene* scene = original.GetScene();
  // Checked before the hull is moved from, so a null return leaves it with the caller.
  if ((parent && parent->IsBeingDestroyed()) || (!parent && !scene)) return nullptr;

  CopyMap map;
  std::unique_ptr<SceneObject> piece;
  // The order matters: Refresh runs only on a blank that exists and was shaped by the physics
  // installed now.
  const bool fromBlank =
      blank && blank->physics == &InstalledPiecePhysics() && blank->copy->Refresh(original, map, suffix);
  if (fromBlank) {
    piece = blank->copy->Take();
  } else {
    // A refresh that failed may have left entries in the map, so the copy starts with an empty
    // one.
    map = CopyMap();
    piece = CopyObject(original, map);
    NameAfter(*piece, original.Name(), suffix);
  }
  // A null mesh becomes an empty one, so the reads of `shared` below are valid.
  std::shared_ptr<const Mesh> shared = mesh ? std::move(mesh) : std::make_shared<const Mesh>();
  MeshFilter* filter = piece->GetComponent<MeshFilter>();
  if (!filter) filter = &piece->AddComponent<MeshFilter>();
  filter->SetSharedMesh(shared);
  if (auto* renderer = piece->GetComponent<MeshRenderer>()) {
    AddCapMaterial(*renderer, static_cast<std::size_t>(std::max(0, shared->capSubmesh)), capMaterial);
  }
  for (const auto& component : original.Components()) {
    if (auto* slicer = dynamic_cast<const Slicer*>(component.get())) {
      if (auto* copied = dynamic_cast<Slicer*>(map.Find(*slicer))) SlicePieceAccess::Inherit(*copied, *slicer, sliceId);
    }
  }
  // A blank went through ShapePiece already and only needs filling; a fresh copy needs the whole
  // setup.
  if (fromBlank) {
    InstalledPiecePhysics().FillPiece(*piece, original, std::move(hull), volumeShare);
  } else {
    InstalledPiecePhysics().SetUpPiece(*piece, original, std::move(hull), volumeShare);
  }
  return parent ? &parent->AdoptChild(std::move(piece)) : &scene->AdoptRoot(std::move(piece));
}

}  // namespace Engine
