#pragma once

#include "support/temp_folder.h"

namespace HeadlessTest {

// A tiny game for runner tests, made of two types registered only in the test program:
//   HeadlessTestCounter (data asset): Add(int) adds to its store key, Roll() stores a random
//     number under "roll", Say(string) writes to the game's log, Quiet() switches the log off, Load(string)
//     loads a scene beside the others.
//   HeadlessTestTapCounter (component): counts finger-ups in the store under "taps" and logs
//     each; Forget() deletes the count.
// The project has two scenes: "Table" (start: object "table" with a tap counter, child "lamp")
// and "Other" (object "door").
void WriteGame(const TestSupport::TempFolder& root);

}  // namespace HeadlessTest
