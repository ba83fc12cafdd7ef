/*
 * Keeps OpenGL copies of meshes, textures and interface images, making each when it is first asked
 * for. Meshes and textures are keyed by address, with a weak owner beside each entry to tell
 * whether the object at that address is still the one uploaded. Sweep frees entries whose owner is
 * gone; images are keyed by name and stay until the destructor. Upload also records whether a mesh
 * is closed, using scratch vectors held by the cache so that their memory is reused. A current
 * OpenGL context is needed from constructor to destructor.
 */
#include "platform/render/gpu_cache.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/log.h"

namespace Engine::RenderDetail {
namespace {

// Whether an image is drawn in square cells of one colour, two texels a side or more (a checker,
// a solid colour): such a texture is sampled nearest, which keeps its cells crisp and costs a
// software rasteriser a quarter of the reads.
bool DrawnInCells(int width, int height, const Color32* pixels) {
  // A cell size counts when it divides both sides of the image, so that no cell is cut off at an
  // edge.
  for (int cell : {8, 4, 2}) {
    if (width % cell != 0 || height % cell != 0) continue;
    bool uniform = true;
    for (int y = 0; y < height && uniform; ++y) {
      for (int x = 0; x < width && uniform; ++x) {
        // Compares each texel with the top left one of its cell: with cell 8, x 13 is compared
        // with x 8.
        uniform = pixels[y * width + x] == pixels[(y - y % cell) * width + (x - x % cell)];
      }
    }
    if (uniform) return true;
  }
  // No cell size divides 1, so a single texel, which is one colour by nature, is accepted here.
  return width == 1 && height == 1;
}

}  // namespace

// Leaves the new texture bound to GL_TEXTURE_2D; the caller owns the returned id and must delete
// it.
GLuint MakeTexture(int width, int height, const void* rgba, bool nearest) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

// A mesh is closed when each edge is walked as often in one direction as in the other, as happens
// where consistently wound triangles meet. Vertices are first merged by position, since a seam in
// normals or uvs splits them without opening the surface. The vector parameters are scratch space,
// overwritten on each call.
bool IsClosed(const Mesh& mesh, std::vector<std::pair<std::uint64_t, std::uint32_t>>& corners,
              std::vector<std::uint32_t>& ids, std::vector<std::pair<std::uint64_t, int>>& edges) {
  const std::size_t count = mesh.positions.size();
  corners.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Positions a hair apart (a cut's cap against its rim) count as one.
    const Vector3 p = mesh.positions[i] * 1e4f;
    // Each coordinate becomes a whole number of 1/10000 units in 21 bits, so three fit into one
    // 64-bit key. The mask strips the sign extension of negatives, which would otherwise spill
    // into the other fields: -1 becomes 0x1FFFFF.
    const auto q = [](float v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v)) & 0x1FFFFF); };
    corners.emplace_back(q(p.x) | (q(p.y) << 21) | (q(p.z) << 42), i);
  }
  // Sorting brings equal keys together, so one pass can give each distinct position its own id.
  std::sort(corners.begin(), corners.end());
  ids.assign(count, 0);
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (i > 0 && corners[i].first != corners[i - 1].first) ++id;
    ids[corners[i].second] = id;
  }
  edges.clear();
  for (const auto& submesh : mesh.submeshes) {
    for (std::size_t t = 0; t + 2 < submesh.size(); t += 3) {
      for (int e = 0; e < 3; ++e) {
        const std::uint32_t a = ids[submesh[t + static_cast<std::size_t>(e)]];
        const std::uint32_t b = ids[submesh[t + static_cast<std::size_t>((e + 1) % 3)]];
        // Both ends merged into one position, so this side has no length and nothing to match.
        if (a == b) continue;
        // The smaller id goes in the high half, so both directions share a key and the sign tells
        // them apart. Walking 5 to 3 gives key (3, 5) with -1; the neighbour's 3 to 5 gives the
        // same key with +1, and they cancel.
        edges.emplace_back((static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b), a < b ? 1 : -1);
      }
    }
  }
  // Without this, a mesh with no usable triangles would pass the loop below and count as closed.
  if (edges.empty()) return false;
  std::sort(edges.begin(), edges.end());
  int sum = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    sum += edges[i].second;
    // The last entry of a run of equal keys: its sum must be zero before the next edge starts.
    if (i + 1 == edges.size() || edges[i + 1].first != edges[i].first) {
      if (sum != 0) return false;
      sum = 0;
    }
  }
  return true;
}

GpuCache::GpuCache() {
  const std::array<std::uint8_t, 4> magenta{255, 0, 255, 255};
  _magenta = MakeTexture(1, 1, magenta.data());
}

GpuCache::~GpuCache() {
  for (auto& [mesh, gpu] : _meshes) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vertices);
    glDeleteBuffers(1, &gpu.indices);
  }
  for (auto& [texture, gpu] : _textures) glDeleteTextures(1, &gpu.id);
  for (auto& [name, id] : _images) {
    // Images that failed to load share the magenta texture, which is deleted once at the end.
    if (id != _magenta) glDeleteTextures(1, &id);
  }
  glDeleteTextures(1, &_magenta);
}

const GpuMesh& GpuCache::Upload(const std::shared_ptr<const Mesh>& mesh, int& meshesUploaded) {
  GpuMesh& gpu = _meshes[mesh.get()];
  // A new mesh may be allocated at a freed one's address, so the key alone proves nothing; the
  // owner must be this very mesh. Otherwise the entry's buffers are kept and refilled.
  if (gpu.vao != 0 && !gpu.owner.expired() && gpu.owner.lock() == mesh) return gpu;
  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glGenBuffers(1, &gpu.indices);
  }
  gpu.owner = mesh;
  std::vector<float>& data = _uploadVertices;
  data.clear();
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    const Vector3 p = mesh->positions[i];
    // Missing normals point up and missing uvs are zero, so every vertex still fills its eight
    // floats.
    const Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : Vector3(0.0f, 1.0f, 0.0f);
    const Vector2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vector2(0.0f);
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  std::vector<std::uint32_t>& indices = _uploadIndices;
  indices.clear();
  gpu.submeshes.clear();
  for (const auto& submesh : mesh->submeshes) {
    // Stored before the indices are appended, so the size so far is this submesh's start: after a
    // first submesh of 36 indices, the second starts at 36.
    gpu.submeshes.push_back({static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(submesh.size())});
    indices.insert(indices.end(), submesh.begin(), submesh.end());
  }
  gpu.closed = IsClosed(*mesh, _corners, _cornerIds, _edges);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be made while gpu.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  // Offsets are in bytes: the normal starts 12 bytes into the 32-byte vertex, the uv 24.
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
  glBindVertexArray(0);
  ++meshesUploaded;
  return gpu;
}

GLuint GpuCache::TextureOf(const std::shared_ptr<const Texture>& texture) {
  if (!texture) return 0;
  GpuTexture& gpu = _textures[texture.get()];
  if (gpu.id != 0 && gpu.owner.lock() == texture) return gpu.id;
  // The id belongs to an earlier texture at the same address; it is deleted before being
  // overwritten, or it would leak.
  if (gpu.id != 0) glDeleteTextures(1, &gpu.id);
  gpu.owner = texture;
  ++firstUses;
  gpu.id = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data(),
                       DrawnInCells(texture->Width(), texture->Height(), texture->Pixels().data()));
  return gpu.id;
}

// Erasing an entry ends the life of its GpuMesh, so a reference returned by Upload must not be
// used after a sweep that drops its mesh.
void GpuCache::Sweep() {
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    if (it->second.owner.expired()) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vertices);
      glDeleteBuffers(1, &it->second.indices);
      it = _meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
}

GLuint GpuCache::Image(const std::filesystem::path& root, const std::string& name) {
  if (name.empty()) return 0;
  // The name alone is the key, so root matters just the first time a name is asked for.
  if (const auto found = _images.find(name); found != _images.end()) return found->second;
  std::string error;
  const auto texture = Texture::LoadPng(root / "textures" / name, error);
  GLuint id = _magenta;
  if (texture) {
    id = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data());
  } else {
    Diagnostics::Warning("interface image \"" + name + "\" cannot be read (" + error + "); drawn magenta");
  }
  // A failed load is stored too, so the file is not read again and the warning appears once per
  // name.
  _images.emplace(name, id);
  ++firstUses;
  return id;
}

}  // namespace Engine::RenderDetail
