#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"

namespace GameAssets::Scripts {

// The scene's object pool: copies of the configured templates made when the pool is created and
// handed out by template name instead of creating and destroying objects during play. An item is
// free exactly when it is not active in the hierarchy; it goes back by being deactivated, by its
// user or after a delay through DestroyItem. The pool never destroys or forgets an item. Spares it
// did not use outlive it, for the next pool of the same templates.
class PoolingSystem final : public Engine::Component {
public:
  // One entry of the pool, authored as {"template": "prefab:Name", "amount": 3}.
  struct PoolingItems {
    // What is copied; its name is the entry's key. Authored as "template", a C++ keyword.
    Engine::Ref<Engine::Template> itemTemplate;
    // Copies made at start; 0 or less means the pool's defaultPoolAmount.
    std::int32_t amount = 0;
    // Copies made at start but kept out of every scene until the pool grows into them: growing in
    // play (cards that flew on stay out of circulation) then costs no copying. A spare joins the
    // scene only when it is needed, exactly as a copy made then would, so it changes nothing else.
    std::int32_t spares = 0;

    const Engine::Ref<Engine::Template>& Template() const { return itemTemplate; }
    std::int32_t Amount() const { return amount; }
  };

  // The pool of the scene: set in Awake, never cleared; empty once that pool is destroyed.
  static inline Engine::Ref<PoolingSystem> Instance;

  // The entries, in order; the first entry whose template has a requested name serves it.
  std::vector<PoolingItems> poolingItems;
  // Copies made for an entry whose own amount is 0 or less.
  std::int32_t defaultPoolAmount = 10;
  // Whether a request that finds no free copy makes a new one.
  bool poolExpand = true;

  // Sets Instance and makes every entry's copies: each one instantiated, deactivated, appended
  // and parented under this object keeping its world pose; then copies the entries' spares.
  void Awake() override;
  // Leaves the spares it did not use to the next pool of the runtime (a scene loaded again).
  void OnDestroy() override;

  // A free item of the entry keyed `itemType` (made now when none is free and poolExpand is on),
  // still inactive; or none.
  Engine::SceneObject* GetPooledItem(std::string_view itemType);

  // A free item, placed as far as the form says and then activated, so its OnEnable sees the new
  // pose; or none, with nothing changed. Without a parent the item stays under the parent it has.
  Engine::SceneObject* InstantiateItem(std::string_view itemType);
  Engine::SceneObject* InstantiateItem(std::string_view itemType, const Engine::Vector3& itemPosition);
  Engine::SceneObject* InstantiateItem(std::string_view itemType, const Engine::Vector3& itemPosition,
                                       const Engine::Quaternion& itemRotation);
  // Also parents the item under `myParent` keeping the world pose (none makes it a root).
  Engine::SceneObject* InstantiateItem(std::string_view itemType, const Engine::Vector3& itemPosition,
                                       const Engine::Quaternion& itemRotation, Engine::SceneObject* myParent);

  // After `duration` seconds of game time: parents the object under this pool keeping its world
  // pose, then deactivates it. Each call runs its own timer; the timers end with this pool's
  // object. Any object may be sent back, though only the pool's own copies are handed out again.
  void DestroyItem(Engine::Ref<Engine::SceneObject> myObject, float duration);

  // pooledItems[i] holds every copy made for poolingItems[i], in creation order.
  const std::vector<std::vector<Engine::Ref<Engine::SceneObject>>>& PooledItems() const { return _pooledItems; }

private:
  // Instantiates (from a spare if the entry has one left), deactivates, appends and parents one
  // copy; none when nothing could be made.
  Engine::SceneObject* MakeCopy(std::size_t entry);

  std::vector<std::vector<Engine::Ref<Engine::SceneObject>>> _pooledItems;
  // Each entry's spares, taken from the back.
  std::vector<std::vector<std::unique_ptr<Engine::SceneObject>>> _spares;
};

}  // namespace GameAssets::Scripts
