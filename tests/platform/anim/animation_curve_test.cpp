/*
 * Checks that a keyframe curve orders its keys by time and reads values between them, first on
 * curves built in code, then on one loaded from a data file. The loading test writes a small asset
 * folder, loads it through the database, and reads back the curve and a sound stored beside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/anim/animation_curve.h"
#include "platform/assets/asset_database.h"
#include "platform/media/audio_clip.h"
#include "platform/media/wav_writer.h"
#include "support/temp_folder.h"

using namespace Engine;

namespace {

TEST(AnimationCurve, EvaluatesBetweenKeysByStraightLines) {
  AnimationCurve curve;
  curve.AddKey(1.0f, 10.0f);
  curve.AddKey(0.0f, 0.0f);
  curve.AddKey(3.0f, 0.0f);
  struct Case {
    float time;
    float value;
  };
  // Times outside the keys hold the nearest end key. At 0.25 the value is a quarter of the way
  // from 0 to 10, so 2.5; at 2.0 it is halfway down from 10 to 0, so 5.
  const Case cases[] = {{-5.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 2.5f}, {1.0f, 10.0f},
                        {2.0f, 5.0f},  {3.0f, 0.0f}, {9.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << "at " << c.time;
  EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f) << "NaN reads the first key";
}

TEST(AnimationCurve, EdgeShapes) {
  AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);

  AnimationCurve single;
  single.AddKey(2.0f, 7.0f);
  EXPECT_EQ(single.Evaluate(0.0f), 7.0f);
  EXPECT_EQ(single.Evaluate(5.0f), 7.0f);

  // Two keys at one time make a step; past it the later key holds.
  AnimationCurve step;
  step.AddKey(0.0f, 0.0f);
  step.AddKey(1.0f, 1.0f);
  step.AddKey(1.0f, 5.0f);
  step.AddKey(2.0f, 5.0f);
  EXPECT_FLOAT_EQ(step.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(step.Evaluate(1.5f), 5.0f);
}

TEST(AnimationCurve, LoadsFromDataFilesInTimeOrder) {
  TestSupport::TempFolder assets;
  assets.Write("project.json", R"({"scenes": ["Game"]})");
  assets.Write("data/Bounce.json",
               R"({"type": "AnimationCurve", "keys": [{"time": 1, "value": 2}, {"time": 0, "value": 0}]})");
  // Sounds are WAV files of their own folder now, their length read from the file: 0.25 s here.
  assets.Write("sounds/hit.wav", MediaTests::WavWriter().Format(1, 1, 4000, 16).Data(2000).Bytes());
  AssetDatabase database(assets.Root());
  LoadReport report;
  ASSERT_TRUE(database.LoadAll(report)) << report.Format();

  const auto* curve = database.Get<AnimationCurve>("Bounce");
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->keys, (std::vector<Keyframe>{{0.0f, 0.0f}, {1.0f, 2.0f}}));
  EXPECT_FLOAT_EQ(curve->Evaluate(0.5f), 1.0f);

  const auto* clip = database.Get<AudioClip>("sound:hit");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->file, "hit.wav");
  // 2000 bytes of 16-bit mono are 1000 samples, which last 0.25 s at 4000 samples per second.
  EXPECT_FLOAT_EQ(clip->duration, 0.25f);
}

}  // namespace
