#pragma once

// The catalogue entry lives with the level loader, which hands out the current one.
#include "levels/game_level.h"
