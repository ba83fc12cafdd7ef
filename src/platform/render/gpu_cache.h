#pragma once

#include "platform/render/gl.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/texture.h"

namespace Engine::RenderDetail {

// A mesh on the GPU: its vertices, its indices with a range per submesh.
struct GpuMesh {
  std::weak_ptr<const Mesh> owner;
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  struct Range {
    GLsizei offset = 0;
    GLsizei count = 0;
  };
  std::vector<Range> submeshes;
  // Every edge is shared by a face on each side: the back faces never show, so they are culled.
  bool closed = false;
};

// A texture from RGBA rows, repeating; sampled nearest or linear.
GLuint MakeTexture(int width, int height, const void* rgba, bool nearest = false);

// Whether every edge of the mesh, its vertices joined where positions meet, has as many faces
// going one way along it as the other: then the mesh is closed and no back face can be seen.
// The vectors are scratch space kept by the caller.
bool IsClosed(const Mesh& mesh, std::vector<std::pair<std::uint64_t, std::uint32_t>>& corners,
              std::vector<std::uint32_t>& ids, std::vector<std::pair<std::uint64_t, int>>& edges);

// Meshes, textures and interface images sent to the GPU once and shared by everything that
// shows them; what nothing holds any more is freed by Sweep.
class GpuCache {
public:
  GpuCache();
  ~GpuCache();
  GpuCache(const GpuCache&) = delete;
  GpuCache& operator=(const GpuCache&) = delete;

  // The mesh on the GPU, sent now (and counted in `meshesUploaded`) when it is new or changed.
  const GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh, int& meshesUploaded);
  // A material's texture, 0 for none.
  GLuint TextureOf(const std::shared_ptr<const Texture>& texture);
  // The interface image of a file name below `root`/textures, 0 for none (drawn plain); one that
  // cannot be read is drawn magenta, with a warning once.
  GLuint Image(const std::filesystem::path& root, const std::string& name);
  // Frees what belongs to meshes and textures nothing holds any more (cut pieces gone).
  void Sweep();

  // Textures and images first met since the count was last reset.
  int firstUses = 0;

private:
  GLuint _magenta = 0;
  std::unordered_map<const Mesh*, GpuMesh> _meshes;
  struct GpuTexture {
    std::weak_ptr<const Texture> owner;
    GLuint id = 0;
  };
  std::unordered_map<const Texture*, GpuTexture> _textures;
  std::unordered_map<std::string, GLuint> _images;  // by file name
  // For uploading a mesh.
  std::vector<float> _uploadVertices;
  std::vector<std::uint32_t> _uploadIndices;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> _corners;
  std::vector<std::uint32_t> _cornerIds;
  std::vector<std::pair<std::uint64_t, int>> _edges;
};

}  // namespace Engine::RenderDetail
