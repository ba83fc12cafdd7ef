#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace AppAssets::Scripts {

// Coins on their way from where they were shown to the coin counter. Each follows a curve that
// first rises toward the counter's height and then swings across to it (a quadratic curve whose
// middle point lies above the start, level with the counter), its progress eased in and out, over
// its own duration of game time. Room for every coin is made up front, so a steady burst never
// allocates.
class CoinFlights {
public:
  struct Flight {
    Engine::Ref<Engine::SceneObject> coin;
    Engine::Vector3 from{0.0f};
    float duration = 0.0f;  // seconds of game time
    float elapsed = 0.0f;
  };

  void Reserve(std::size_t count) { _flights.reserve(count); }
  std::size_t Count() const { return _flights.size(); }
  const std::vector<Flight>& Flights() const { return _flights; }

  void Launch(Engine::SceneObject& coin, const Engine::Vector3& from, float duration) {
    _flights.push_back({Engine::Ref<Engine::SceneObject>(&coin), from, duration, 0.0f});
  }

  // The point of a flight from `from` to `to` at progress t (0..1, before easing).
  static Engine::Vector3 PointAt(const Engine::Vector3& from, const Engine::Vector3& to, float t);

  // Moves every coin on by `deltaTime`, placing each with place(coin, position). A coin that
  // reaches `to` is placed there and handed to arrived(coin), and its flight ends; a coin
  // destroyed meanwhile just ends its flight. Arrival order is launch order within one step.
  template <class Place, class Arrived>
  void Step(float deltaTime, const Engine::Vector3& to, Place&& place, Arrived&& arrived) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _flights.size(); ++i) {
      Flight& flight = _flights[i];
      Engine::SceneObject* coin = flight.coin.Get();
      if (!coin) continue;
      flight.elapsed += deltaTime;
      const bool done = !(flight.elapsed < flight.duration);
      place(*coin, done ? to : PointAt(flight.from, to, flight.elapsed / flight.duration));
      if (done) {
        arrived(*coin);
        continue;
      }
      if (kept != i) _flights[kept] = flight;
      ++kept;
    }
    _flights.resize(kept);
  }

  void Clear() { _flights.clear(); }

private:
  std::vector<Flight> _flights;
};

}  // namespace AppAssets::Scripts
