// Registers the mesh filter, mesh renderer and material types, and reads their authored forms.
#include <filesystem>

#include "platform/assets/json_file.h"
#include "platform/assets/type_builder.h"
#include "platform/mesh/mesh_codecs.h"
#include "platform/mesh/primitive_description.h"

namespace Engine {

// Both filters end up pointing at the same mesh and description; no geometry is copied. A
// component of another type gives false and changes nothing.
bool MeshFilter::CopyStateFrom(const Component& other) {
  const auto* filter = dynamic_cast<const MeshFilter*>(&other);
  if (!filter) return false;
  mesh = filter->mesh;
  SetEnabled(filter->Enabled());
  return true;
}

// The material list is copied, so adding or removing a slot on one renderer later leaves the
// other's list alone.
bool MeshRenderer::CopyStateFrom(const Component& other) {
  const auto* renderer = dynamic_cast<const MeshRenderer*>(&other);
  if (!renderer) return false;
  materials = renderer->materials;
  castShadows = renderer->castShadows;
  SetEnabled(renderer->Enabled());
  return true;
}

// Null is a valid value and clears both the mesh and its description. On failure `out` keeps what
// it had, and MeshFromDescription has already reported why.
bool FieldCodec<SharedMesh>::Read(SharedMesh& out, const Json& value, ReadContext& context) {
  if (value.is_null()) {
    out = {};
    return true;
  }
  std::shared_ptr<const Mesh> mesh = MeshFromDescription(value, context);
  if (!mesh) return false;
  out = {std::move(mesh), std::make_shared<const Json>(value)};
  return true;
}

// Tries an image path, then a solid colour, then a checker. `out` is assigned only on success,
// with source and image together, so the two always match after a read.
bool FieldCodec<TextureProperty>::Read(TextureProperty& out, const Json& value, ReadContext& context) {
  if (value.is_string()) {
    const std::filesystem::path relative(value.get<std::string>());
    // An absolute path must go, because joining it to the root would replace the root. Any ".."
    // part is refused by its text alone, so "a/../b.png" fails although it would end up below the
    // root.
    bool inside = !relative.empty() && relative.is_relative();
    for (const auto& part : relative) inside = inside && part != "..";
    if (!inside) {
      context.Error("expected an image path below the asset root, such as \"textures/wood.png\", found " +
                    DescribeJson(value));
      return false;
    }
    const ReferenceResolver* resolver = context.Resolver();
    const std::filesystem::path root = resolver ? resolver->AssetRoot() : std::filesystem::path();
    // Without a resolver the root is empty too, and the joined path would be looked up from the
    // working directory.
    if (root.empty()) {
      context.Error("an image file can only be named in a file under an asset root");
      return false;
    }
    // Runs before the image is opened; an empty answer lets the path through.
    if (std::string problem = EscapeProblem(root, root / relative); !problem.empty()) {
      context.Error("the image file " + relative.generic_string() + " is " + problem);
      return false;
    }
    std::string error;
    std::shared_ptr<const Texture> texture = Texture::LoadPng(root / relative, error);
    if (!texture) {
      context.Error(error);
      return false;
    }
    out = {value, std::move(texture)};
    return true;
  }
  // "solid" must stand alone: with a second key the object falls through to the checker form or to
  // the final error.
  if (value.is_object() && value.size() == 1 && value.contains("solid")) {
    ReadContext::Step step(context, "solid");
    Color32 color;
    if (!FieldCodec<Color32>::Read(color, value["solid"], context)) return false;
    out = {value, Texture::Solid(color)};
    return true;
  }
  if (value.is_object() && value.contains("checker")) {
    std::vector<Color32> colors;
    int cells = 4;
    bool ok = true;
    for (const auto& [key, item] : value.items()) {
      ReadContext::Step step(context, key);
      if (key == "checker") {
        // The codec stands to the left of `&& ok`, so it runs even after an earlier key has failed
        // and its problems are reported in the same pass.
        ok = FieldCodec<std::vector<Color32>>::Read(colors, item, context) && ok;
        if (ok && colors.size() != 2) {
          context.Error("expected two colours, found " + std::to_string(colors.size()));
          ok = false;
        }
      } else if (key == "cells") {
        ok = FieldCodec<int>::Read(cells, item, context) && ok;
        if (ok && (cells < 1 || cells > 256)) {
          context.Error("expected a whole number from 1 to 256, found " + DescribeJson(item));
          ok = false;
        }
      } else {
        context.Error("unknown setting of a checker texture");
        ok = false;
      }
    }
    if (!ok) return false;
    // The "checker" key is known to be present and `ok` means its list had exactly two entries, so
    // both indexes exist.
    out = {value, Texture::Checker(colors[0], colors[1], cells)};
    return true;
  }
  context.Error("expected an image path (\"textures/wood.png\"), {\"solid\": colour} or {\"checker\": [colour, colour], "
                "\"cells\": 4}, found " + DescribeJson(value));
  return false;
}

namespace {

// A namespace-scope object, so no other code has to call it. The field names are the keys authored
// files use ("colors", "floats"), so renaming one here stops existing files from matching it.
const TypeRegistration registration([] {
  RegisterComponent<MeshFilter>("MeshFilter")
      .Summary("Holds the mesh the object shows and that cuts split; authored as a primitive's description.")
      .Field("mesh", &MeshFilter::mesh);
  RegisterComponent<MeshRenderer>("MeshRenderer")
      .Summary("Draws the mesh filter's mesh, one material per submesh slot.")
      .Field("materials", &MeshRenderer::materials)
      .Field("castShadows", &MeshRenderer::castShadows);
  RegisterDataAsset<Material>("Material")
      .Summary("Named colour, float and texture properties of a surface, set and read by property name.")
      .Field("colors", &Material::colors)
      .Field("floats", &Material::floats)
      .Field("textures", &Material::textures)
      .Operation("SetColor", &Material::SetColor)
      .Operation("SetFloat", &Material::SetFloat);
});

}  // namespace
}  // namespace Engine
