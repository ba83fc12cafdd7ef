/*
 * Compares every easing curve with a table of reference values, then checks its handling of
 * progress outside 0 to 1 and of numbers that name no curve. The same table drives the accuracy
 * and the clamping tests, so a curve added to it is covered by both. Unset is not in the table, as
 * it stands for the default curve.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

struct EaseCase {
  Ease ease;
  // Lies in the first half of the in-out curves: InOutQuad gives 2 * 0.25 * 0.25 = 0.125.
  float quarter;  // value at t = 0.25
  float half;
  // Lies in their second half, which has its own formula: InOutQuad gives 1 - 0.4 * 0.4 / 2 =
  // 0.92.
  float late;  // value at t = 0.8
};

// Reference values worked out from the closed-form curves in double precision.
const EaseCase kCases[] = {
    {Ease::Linear, 0.250000f, 0.500000f, 0.800000f},       {Ease::InSine, 0.076120f, 0.292893f, 0.690983f},
    {Ease::OutSine, 0.382683f, 0.707107f, 0.951057f},      {Ease::InOutSine, 0.146447f, 0.500000f, 0.904508f},
    {Ease::InQuad, 0.062500f, 0.250000f, 0.640000f},       {Ease::OutQuad, 0.437500f, 0.750000f, 0.960000f},
    {Ease::InOutQuad, 0.125000f, 0.500000f, 0.920000f},    {Ease::InCubic, 0.015625f, 0.125000f, 0.512000f},
    {Ease::OutCubic, 0.578125f, 0.875000f, 0.992000f},     {Ease::InOutCubic, 0.062500f, 0.500000f, 0.968000f},
    {Ease::InQuart, 0.003906f, 0.062500f, 0.409600f},      {Ease::OutQuart, 0.683594f, 0.937500f, 0.998400f},
    {Ease::InOutQuart, 0.031250f, 0.500000f, 0.987200f},   {Ease::InQuint, 0.000977f, 0.031250f, 0.327680f},
    {Ease::OutQuint, 0.762695f, 0.968750f, 0.999680f},     {Ease::InOutQuint, 0.015625f, 0.500000f, 0.994880f},
    {Ease::InExpo, 0.005524f, 0.031250f, 0.250000f},       {Ease::OutExpo, 0.823223f, 0.968750f, 0.996094f},
    {Ease::InOutExpo, 0.015625f, 0.500000f, 0.992188f},    {Ease::InCirc, 0.031754f, 0.133975f, 0.400000f},
    {Ease::OutCirc, 0.661438f, 0.866025f, 0.979796f},      {Ease::InOutCirc, 0.066987f, 0.500000f, 0.958258f},
    {Ease::InElastic, -0.005524f, -0.015625f, -0.125000f}, {Ease::OutElastic, 0.911612f, 1.015625f, 1.001953f},
    {Ease::InOutElastic, 0.011969f, 0.500000f, 1.003906f}, {Ease::InBack, -0.064137f, -0.087698f, 0.294198f},
    {Ease::OutBack, 0.817410f, 1.087697f, 1.046451f},      {Ease::InOutBack, -0.099682f, 0.500000f, 1.092556f},
    {Ease::InBounce, 0.027344f, 0.234375f, 0.697500f},     {Ease::OutBounce, 0.472656f, 0.765625f, 0.940000f},
    {Ease::InOutBounce, 0.117188f, 0.500000f, 0.886250f},
};

TEST(Eases, FollowTheirCurves) {
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease));
    // Both ends are compared exactly, even for the elastic and back curves that swing outside the
    // range, so that a finished tween lands on its end value.
    EXPECT_EQ(EvaluateEase(c.ease, 0.0f), 0.0f);
    // The table is rounded to six decimals, which alone can be off by 5e-7; the rest of the
    // tolerance is for float arithmetic.
    EXPECT_NEAR(EvaluateEase(c.ease, 0.25f), c.quarter, 2e-6f);
    EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.half, 2e-6f);
    EXPECT_NEAR(EvaluateEase(c.ease, 0.8f), c.late, 2e-6f);
    EXPECT_EQ(EvaluateEase(c.ease, 1.0f), 1.0f);
  }
}

TEST(Eases, ClampProgressOutsideTheUnitRange) {
  for (const EaseCase& c : kCases) {
    // Without the clamp InQuad would give 0.25 here, and 2.25 at 1.5.
    EXPECT_EQ(EvaluateEase(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(EvaluateEase(c.ease, 1.5f), 1.0f);
  }
}

TEST(Eases, DataNumbersAndTheDefault) {
  EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
  EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
  // The numbers are used as data, so reordering the enumerators would change which curve a stored
  // number picks.
  EXPECT_EQ(EaseFromNumber(25), Ease::InOutElastic);
  EXPECT_EQ(EaseFromNumber(0), Ease::Unset);
  EXPECT_EQ(EaseFromNumber(32), std::nullopt);
  EXPECT_EQ(EaseFromNumber(-1), std::nullopt);

  EXPECT_EQ(DefaultEase, Ease::OutQuad);
  for (const float t : {0.1f, 0.5f, 0.9f}) {
    EXPECT_EQ(EvaluateEase(Ease::Unset, t), EvaluateEase(Ease::OutQuad, t));
    // A cast gets past the range check of EaseFromNumber, so the evaluation itself must fall back
    // too.
    EXPECT_EQ(EvaluateEase(static_cast<Ease>(99), t), EvaluateEase(Ease::OutQuad, t));
  }
}

}  // namespace
