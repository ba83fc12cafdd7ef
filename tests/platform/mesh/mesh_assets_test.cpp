/*
 * Checks how mesh filters and materials come out of project files, both good ones and ones that
 * must be refused. A test writes JSON and images into a temporary folder, has an AssetDatabase
 * read them, then looks at the resulting objects or at the LoadReport. Mesh tests go through a
 * scene file, material tests through files under data. The refusal tests run a table of
 * descriptions and expect exactly one issue for each, naming the place and the reason.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/assets/asset_database.h"
#include "platform/core/copy.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "support/temp_folder.h"

namespace {

using namespace Engine;
using ::testing::HasSubstr;
using TestSupport::TempFolder;

class MeshAssets : public ::testing::Test {
protected:
  MeshAssets() { assets.Write("project.json", R"({"scenes": ["Level1"]})"); }

  // Takes the raw JSON of one or more components, separated by commas, and puts it in the scene's
  // single object, so issue pointers start at /objects/0/components. Each call overwrites the
  // scene file. The report holds the issues of loading first, then those of the scene.
  LoadReport ReadScene(const std::string& components, ObjectTree& tree) {
    assets.Write("scenes/Level1.json", R"({"objects": [{"id": "part", "components": [)" + components + "]}]}");
    LoadReport report;
    LoadReport loadReport;
    database.LoadAll(loadReport);
    report.Append(loadReport);
    database.ReadScene("Level1", tree, report);
    return report;
  }

  // The ASSERT needs a void function and leaves only this helper when it fails; the calling test
  // runs on.
  void WritePng(const std::string& relative, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    // stb opens the file but creates no folders, so the parent has to exist first.
    std::filesystem::create_directories((assets.Root() / relative).parent_path());
    ASSERT_TRUE(stbi_write_png((assets.Root() / relative).string().c_str(), width, height, 4, pixels.data(), width * 4));
  }

  // Must stay above the database, which takes its root from it: members are built in this order
  // and destroyed in reverse.
  TempFolder assets;
  AssetDatabase database{assets.Root()};
};

TEST_F(MeshAssets, AMeshFilterIsAuthoredAsAPrimitive) {
  ObjectTree tree;
  const LoadReport report = ReadScene(
      R"({"type": "MeshFilter", "mesh": {"primitive": "cylinder", "segments": 12, "height": 1}},
         {"type": "MeshRenderer", "materials": []})",
      tree);
  ASSERT_FALSE(report.HasErrors()) << report.Format();
  const MeshFilter* filter = tree.roots.at(0)->GetComponent<MeshFilter>();
  ASSERT_TRUE(filter && filter->GetSharedMesh());
  // Four triangles a segment, 48 in all: this fits two for the side and one in each cap.
  EXPECT_EQ(filter->GetSharedMesh()->TriangleCount(), 12u * 4u);
  EXPECT_NEAR(filter->GetSharedMesh()->bounds.Size().y, 1.0f, 1e-6f);
  // A copy shares the mesh, as every copy of a template does.
  const auto copy = CopyTree(*tree.roots[0]);
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->GetSharedMesh(), filter->GetSharedMesh());
}

struct BadMesh {
  std::string mesh;
  const char* pointer;
  const char* message;
};

// The first point is in the opening text, so the loop adds count - 1 more: 1025 ends at [0.5,
// 1024]. Every point is valid by itself, which leaves the number of points as the only fault.
std::string LatheOfPoints(int count) {
  std::string mesh = R"({"primitive": "lathe", "profile": [[0.5, 0])";
  for (int i = 1; i < count; ++i) mesh += ", [0.5, " + std::to_string(i) + "]";
  return mesh + "]}";
}

TEST_F(MeshAssets, ABadDescriptionIsRefusedAtItsPointer) {
  const BadMesh cases[] = {
      {R"({"primitive": "cone"})", "/mesh/primitive", "unknown primitive \"cone\""},
      {R"({"segments": 4})", "/mesh", "expected a mesh {\"primitive\""},
      {R"({"primitive": "cylinder", "segments": 2})", "/mesh/segments", "from 3 to 512"},
      {R"({"primitive": "box", "size": [1, 0, 1]})", "/mesh/size", "three sizes above 0"},
      {R"({"primitive": "sphere", "radius": -1})", "/mesh/radius", "a size above 0"},
      {R"({"primitive": "box", "colour": 1})", "/mesh/colour", "unknown setting of a box mesh"},
      {R"({"primitive": "lathe"})", "/mesh", "needs a \"profile\""},
      {R"({"primitive": "lathe", "profile": [[1, 0], [-1, 1]]})", "/mesh/profile/1", "a radius of 0 or more"},
      {LatheOfPoints(1025), "/mesh/profile", "a profile of 1025 points, more than the 1024 a lathe may have"},
  };
  for (const BadMesh& c : cases) {
    SCOPED_TRACE(c.mesh);
    ObjectTree tree;
    const LoadReport report = ReadScene(R"({"type": "MeshFilter", "mesh": )" + c.mesh + "}", tree);
    // Also guards the Issues()[0] below; a failure here ends the whole test, not just this case.
    ASSERT_EQ(report.Count(), 1u) << report.Format();
    EXPECT_EQ(report.Issues()[0].pointer, std::string("/objects/0/components/0") + c.pointer);
    EXPECT_THAT(report.Issues()[0].message, HasSubstr(c.message));
    // One bad component keeps its whole object out of the tree.
    EXPECT_TRUE(tree.roots.empty());
  }
}

TEST_F(MeshAssets, MaterialsHoldNamedPropertiesAndTextures) {
  WritePng("textures/wood.png", 3, 2);
  assets.Write("data/Bottle.json", R"({"type": "Material", "colors": {"_Color": "#FF8000"}, "floats": {"_Glossiness": 0.25},
    "textures": {"_MainTex": "textures/wood.png", "_Detail": {"checker": ["#000000", "#FFFFFF"], "cells": 2}}})");
  LoadReport report;
  ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  Material* material = database.Get<Material>("Bottle");
  ASSERT_TRUE(material);
  // The colour text gives no alpha, which reads as 1; hex 80 is 128, hence 128/255.
  EXPECT_EQ(material->GetColor("_Color"), (Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(material->GetFloat("_Glossiness"), 0.25f);
  ASSERT_TRUE(material->GetTexture("_MainTex"));
  EXPECT_EQ(material->GetTexture("_MainTex")->Width(), 3);
  // The second pixel of the top row starts at byte 4, and WritePng stores i * 7: 28, 35, 42, 49.
  // An image loaded upside down would give 112 first, from byte 16.
  EXPECT_EQ(material->GetTexture("_MainTex")->Pixel(1, 0), (Color32{28, 35, 42, 49}));
  EXPECT_EQ(material->GetTexture("_Detail")->Width(), 16);
  // Set and read by name, as game code does.
  material->SetColor("_Color", {0, 0, 1, 1});
  material->SetTexture("_MainTex", Texture::Solid({1, 2, 3, 4}));
  EXPECT_EQ(material->GetColor("_Color"), (Color{0, 0, 1, 1}));
  EXPECT_EQ(material->GetTexture("_MainTex")->Pixel(0, 0), (Color32{1, 2, 3, 4}));
  // Unset names differ by kind: a colour falls back to opaque white, while a texture is null and
  // has to be checked.
  EXPECT_EQ(material->GetColor("_Missing"), (Color{1, 1, 1, 1}));
  EXPECT_EQ(material->GetTexture("_Missing"), nullptr);
}

TEST_F(MeshAssets, ABadTextureIsRefusedAndNamed) {
  assets.Write("textures/broken.png", "not an image");
  // Only a header, of a picture that would unpack to a gigabyte: refused from the header alone.
  const unsigned char huge[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0, 0, 0x3E, 0x80, 0, 0, 0x3E, 0x80, 8, 6, 0, 0, 0, 0, 0, 0, 0};
  // The length is passed because the bytes contain zeros, at which a plain C string would end.
  assets.Write("textures/huge.png", std::string(reinterpret_cast<const char*>(huge), sizeof huge));
  // Opening a pipe to read normally blocks until a writer comes, so a loader that did not check
  // the file type first could hang here.
  ASSERT_EQ(mkfifo((assets.Root() / "textures/pipe.png").c_str(), 0600), 0);
  // A valid image, so the two cases that lead to it can be refused only for where it lies.
  WritePng("../outside.png", 2, 2);
  std::filesystem::create_symlink(assets.Root().parent_path() / "outside.png", assets.Root() / "textures/linked.png");
  const std::pair<const char*, const char*> cases[] = {
      {R"("textures/missing.png")", "missing.png: no such file"},
      {R"("textures/huge.png")", "an image of 16000 x 16000 pixels, more than the 4096 x 4096 a texture may be"},
      {R"("textures/pipe.png")", "pipe.png: not a regular file"},
      {R"("textures/linked.png")", "outside the asset root"},
      {R"("textures/broken.png")", "not a PNG image"},
      {R"("../outside.png")", "below the asset root"},
      {R"({"checker": ["#000000"]})", "expected two colours"},
      {R"(7)", "expected an image path"},
  };
  for (const auto& [texture, message] : cases) {
    SCOPED_TRACE(texture);
    assets.Write("data/Bad.json", std::string(R"({"type": "Material", "textures": {"_MainTex": )") + texture + "}}");
    // A new database for each case, so nothing loaded in an earlier round can affect this one.
    AssetDatabase fresh(assets.Root());
    LoadReport report;
    EXPECT_FALSE(fresh.LoadAll(report));
    // All the bad images lie in the folder in every round, yet only the one the material names may
    // be reported.
    ASSERT_EQ(report.Count(), 1u) << report.Format();
    EXPECT_THAT(report.Issues()[0].pointer, HasSubstr("/textures/_MainTex"));
    EXPECT_THAT(report.Issues()[0].message, HasSubstr(message));
  }
}

}  // namespace
