#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

// What one authored file may cost, checked before anything is built from it, so a hostile or
// mistaken file is refused with a line instead of taking the machine's memory or time.
inline constexpr std::size_t kMaxObjectsPerFile = 100000;  // in one template or scene, copies included
inline constexpr std::size_t kMaxHierarchyDepth = 1000;    // objects from a root down, the root counted
inline constexpr std::uintmax_t kMaxJsonFileBytes = 16u << 20;    // every .json file under the asset root
inline constexpr std::uintmax_t kMaxImageFileBytes = 64u << 20;   // a PNG texture's file
inline constexpr int kMaxImageSide = 4096;                        // a PNG texture's width and height
inline constexpr std::uintmax_t kMaxSoundFileBytes = 256u << 20;  // a WAV file
inline constexpr std::size_t kMaxLatheProfilePoints = 1024;

}  // namespace Engine
