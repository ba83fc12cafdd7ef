#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "duel/game_configs.h"
#include "platform/assets/authoring_only.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/slicing/slicer.h"

// The slicer of a target part: builds the cut request from the part and its active descendants,
// and throws the two pieces apart once the cut is done, sideways in opposite x directions and up.
class ObjectSlicerSample final : public Engine::Slicer {
public:
  // Travels with a request and comes back with its result; kept for measuring cuts.
  struct ResultData {
    // Of the part's meshes when the cut was asked for.
    int vertexCount = 0;
    std::chrono::steady_clock::time_point started{};
    std::optional<std::chrono::steady_clock::duration> elapsed;

    void Stop() { elapsed = std::chrono::steady_clock::now() - started; }
  };

  // Authored. cableComponent is kept for authored data.
  Engine::Ref<GameAssets::Scripts::GameConfigs> gameConfigs;
  Engine::AuthoringOnly<Engine::Ref<Engine::Component>> cableComponent;

  ObjectSlicerSample();

  // Besides the pieces made ahead, room among the scene's roots for them and theirs.
  void Awake() override;

  Engine::SliceRequest PrepareData(const Engine::Plane& plane) override;
  // Frees both pieces (roots, no constraints) and pushes them by sliceForce: the negative piece
  // along (1, 1, 1), made dynamic and without its joint; the positive one along (-1, 1, 1), keeping
  // its joint and kinematic flag.
  void OnSliceFinished(const Engine::SliceResult& result) override;

protected:
  // A base part is never cut by a card.
  bool CutInPlay() const override;

private:
  // One cut is asked for at a time, so its record is reused once the last cut's is let go.
  std::shared_ptr<ResultData> _resultData;
};
