/*
 * Reads small scene documents from JSON text into an ObjectTree and checks the poses or the
 * reported issues. The helper supplies a resolver and settings of its own, so a test passes only
 * the text, a report and a tree.
 */
#include "platform/assets/object_tree.h"

#include <gtest/gtest.h>

#include "platform/assets/project_settings.h"

using namespace Engine;

namespace {

// Every lookup answers null, so scenes read here cannot have a reference resolved.
class NoProject final : public ReferenceResolver {
public:
  Object* FindAsset(std::string_view) const override { return nullptr; }
  SceneObject* FindObject(std::string_view) const override { return nullptr; }
  Template* FindTemplate(std::string_view) const override { return nullptr; }
};

bool ReadScene(const char* text, LoadReport& report, ObjectTree& tree) {
  const NoProject project;
  const ProjectSettings settings;
  return ReadObjectTree(Json::parse(text), "assets/scenes/Pose.json", report, project, settings, tree);
}

// Poses beyond a float's range used to load as infinite positions and scales.
TEST(ObjectPoses, PositionsAndScalesBeyondAFloatAreRefused) {
  LoadReport report;
  ObjectTree tree;
  // 3.5e38 is an ordinary double but lies above the largest float, about 3.4e38, so parsing
  // succeeds and the refusal comes from the tree reader.
  EXPECT_FALSE(
      ReadScene(R"({"objects": [{"id": "a", "position": [3.5e38, 1, 2]}, {"id": "b", "scale": 1e39}]})", report, tree));
  EXPECT_TRUE(tree.roots.empty());
  // Asserted, since the lines below index both issues.
  ASSERT_EQ(report.Count(), 2u) << report.Format();
  EXPECT_EQ(report.Issues()[0].pointer, "/objects/0/position/0");
  EXPECT_EQ(report.Issues()[1].pointer, "/objects/1/scale");
  EXPECT_EQ(report.Issues()[1].message, "expected a number that fits a float, found the number 1e+39");
}

TEST(ObjectPoses, AUniformScaleIsOneNumber) {
  LoadReport report;
  ObjectTree tree;
  ASSERT_TRUE(ReadScene(R"({"objects": [{"id": "a", "scale": 2.5}]})", report, tree)) << report.Format();
  ASSERT_EQ(tree.roots.size(), 1u);
  EXPECT_EQ(tree.roots[0]->GetTransform().LocalScale(), Vector3(2.5f));
}

}  // namespace
