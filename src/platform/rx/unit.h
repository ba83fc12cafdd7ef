#pragma once

namespace Engine::Rx {

// The value of a stream whose values carry no information: timer ticks, payload-less raises.
struct Unit {
  friend constexpr bool operator==(Unit, Unit) { return true; }
};

}  // namespace Engine::Rx
