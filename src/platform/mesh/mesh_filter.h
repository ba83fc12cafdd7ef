#pragma once

#include <memory>
#include <vector>

#include "platform/assets/json.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh.h"

namespace Engine {

// A mesh shared between the objects that show it, with the authored description it was made
// from ({"primitive": "cylinder", "segments": 24}); a mesh made at run time (a cut piece) has
// none.
struct SharedMesh {
  std::shared_ptr<const Mesh> mesh;
  // Shared by copies, so copying a filter never copies the description.
  std::shared_ptr<const Json> source;
};

// Holds the mesh an object shows (and that cuts split).
class MeshFilter : public Cloneable<MeshFilter> {
public:
  SharedMesh mesh;

  const Mesh* GetSharedMesh() const { return mesh.mesh.get(); }
  const std::shared_ptr<const Mesh>& SharedMeshPointer() const { return mesh.mesh; }
  void SetSharedMesh(std::shared_ptr<const Mesh> shared) {
    mesh.mesh = std::move(shared);
    mesh.source.reset();
  }
  int VertexCount() const { return mesh.mesh ? static_cast<int>(mesh.mesh->VertexCount()) : 0; }

  bool CopyStateFrom(const Component& other) override;
};

// Draws the mesh filter's mesh on its object, one material per submesh slot.
class MeshRenderer : public Cloneable<MeshRenderer> {
public:
  std::vector<Ref<Material>> materials;
  // The renderer lets shadows fall from the mesh.
  bool castShadows = true;

  // The first material, or none.
  Material* SharedMaterial() const { return materials.empty() ? nullptr : materials.front().Get(); }

  bool CopyStateFrom(const Component& other) override;
};

}  // namespace Engine
