#include "services/pooling_system.h"

#include <algorithm>
#include <string>

#include "platform/assets/type_builder.h"
#include "platform/core/copy.h"
#include "platform/core/runtime.h"
#include "platform/core/runtime_module.h"
#include "platform/rx/rx.h"

namespace GameAssets::Scripts {

using Engine::SceneObject;

namespace {

// The unused spares of pools that went with their scene, kept by the runtime for the next pool of
// the same templates: a scene loaded again (a retry, the next level) then copies no spares anew.
// A spare never joined a scene, so it is still exactly a fresh copy.
struct SpareStash final : Engine::RuntimeModule {
  Engine::FrameHookSet Hooks() const override { return {}; }
  void RunHook(Engine::FrameHook) override {}

  struct Kept {
    Engine::Ref<Engine::Template> source;
    std::vector<std::unique_ptr<SceneObject>> copies;
  };
  std::vector<Kept> kept;
};

}  // namespace

void PoolingSystem::Awake() {
  Instance = this;
  _pooledItems.assign(poolingItems.size(), {});
  _spares.clear();
  _spares.resize(poolingItems.size());
  std::size_t items = 0;
  for (std::size_t i = 0; i < poolingItems.size(); ++i) {
    const std::int32_t count = poolingItems[i].amount > 0 ? poolingItems[i].amount : defaultPoolAmount;
    const std::int32_t spares = poolExpand ? std::max(poolingItems[i].spares, 0) : 0;
    const std::size_t room = static_cast<std::size_t>(std::max(count, 0)) + static_cast<std::size_t>(spares);
    _pooledItems[i].reserve(room);
    items += room;
  }
  // Room under the pool for every copy and spare, so handing a spare out does not grow it.
  GetSceneObject().ReserveChildren(GetSceneObject().ChildCount() + items);
  for (std::size_t i = 0; i < poolingItems.size(); ++i) {
    const std::int32_t count = poolingItems[i].amount > 0 ? poolingItems[i].amount : defaultPoolAmount;
    for (std::int32_t n = 0; n < count; ++n) {
      if (!MakeCopy(i)) break;
    }
  }
  // Copied last, so the copies above are made fresh, as without spares; taken first from the
  // spares an earlier pool left.
  SpareStash* stash = Engine::Runtime::Exists() ? &Engine::Runtime::Current().Module<SpareStash>() : nullptr;
  for (std::size_t i = 0; i < poolingItems.size(); ++i) {
    const Engine::Template* source = poolingItems[i].itemTemplate.Get();
    const std::size_t spares = poolExpand ? static_cast<std::size_t>(std::max(poolingItems[i].spares, 0)) : 0;
    if (!source || spares == 0) continue;
    std::vector<std::unique_ptr<SceneObject>>& own = _spares[i];
    own.reserve(spares);
    if (stash) {
      for (SpareStash::Kept& kept : stash->kept) {
        if (kept.source.Get() != source) continue;
        while (own.size() < spares && !kept.copies.empty()) {
          own.push_back(std::move(kept.copies.back()));
          kept.copies.pop_back();
        }
      }
    }
    while (own.size() < spares) own.push_back(Engine::CopyTree(source->Root()));
  }
  // What no entry took is of templates no longer pooled.
  if (stash) stash->kept.clear();
}

void PoolingSystem::OnDestroy() {
  SpareStash* stash = Engine::Runtime::Exists() ? Engine::Runtime::Current().FindModule<SpareStash>() : nullptr;
  if (!stash) return;
  for (std::size_t i = 0; i < _spares.size() && i < poolingItems.size(); ++i) {
    if (_spares[i].empty() || !poolingItems[i].itemTemplate) continue;
    stash->kept.push_back({poolingItems[i].itemTemplate, std::move(_spares[i])});
  }
  _spares.clear();
}

// Used both to fill the pool in Awake and to grow it on request. During the filling _spares is
// still empty, so those copies come straight from the template.
SceneObject* PoolingSystem::MakeCopy(std::size_t entry) {
  const Engine::Template* source = poolingItems[entry].itemTemplate.Get();
  if (!source) return nullptr;
  SceneObject* copy = nullptr;
  if (entry < _spares.size() && !_spares[entry].empty()) {
    // Ownership leaves the list before the emptied slot is popped, and then passes on to
    // Instantiate.
    std::unique_ptr<SceneObject> spare = std::move(_spares[entry].back());
    _spares[entry].pop_back();
    copy = Engine::Instantiate(std::move(spare));
  } else {
    copy = Engine::Instantiate(*source);
  }
  if (!copy) return nullptr;
  // Inactive before it is listed, so the new copy counts as free like the others.
  copy->SetActive(false);
  _pooledItems[entry].emplace_back(copy);
  copy->SetParent(&GetSceneObject(), true);
  return copy;
}

// Nothing marks the returned item as taken: until the caller activates it, another call with the
// same name can return the same item.
SceneObject* PoolingSystem::GetPooledItem(std::string_view itemType) {
  // Before Awake there are no lists yet, and nothing to hand out.
  const std::size_t entries = std::min(poolingItems.size(), _pooledItems.size());
  for (std::size_t i = 0; i < entries; ++i) {
    const Engine::Template* source = poolingItems[i].itemTemplate.Get();
    if (!source || source->Name() != itemType) continue;
    for (const Engine::Ref<SceneObject>& item : _pooledItems[i]) {
      // A copy destroyed by someone else reads empty and is passed over.
      SceneObject* object = item.Get();
      // Asks about the hierarchy, not the item's own flag, so an item under an inactive parent
      // also counts as free.
      if (object && !object->ActiveInHierarchy()) return object;
    }
    // The first entry with the name settles the request; a later entry of the same name is never
    // searched, even when this one has nothing to give.
    return poolExpand ? MakeCopy(i) : nullptr;
  }
  return nullptr;
}

SceneObject* PoolingSystem::InstantiateItem(std::string_view itemType) {
  SceneObject* item = GetPooledItem(itemType);
  if (item) item->SetActive(true);
  return item;
}

SceneObject* PoolingSystem::InstantiateItem(std::string_view itemType, const Engine::Vector3& itemPosition) {
  SceneObject* item = GetPooledItem(itemType);
  if (!item) return nullptr;
  item->GetTransform().SetPosition(itemPosition);
  item->SetActive(true);
  return item;
}

SceneObject* PoolingSystem::InstantiateItem(std::string_view itemType, const Engine::Vector3& itemPosition,
                                            const Engine::Quaternion& itemRotation) {
  SceneObject* item = GetPooledItem(itemType);
  if (!item) return nullptr;
  item->GetTransform().SetPosition(itemPosition);
  item->GetTransform().SetRotation(itemRotation);
  item->SetActive(true);
  return item;
}

SceneObject* PoolingSystem::InstantiateItem(std::string_view itemType, const Engine::Vector3& itemPosition,
                                            const Engine::Quaternion& itemRotation, SceneObject* myParent) {
  SceneObject* item = GetPooledItem(itemType);
  if (!item) return nullptr;
  item->GetTransform().SetPosition(itemPosition);
  item->GetTransform().SetRotation(itemRotation);
  // Moving the item elsewhere does not take it out of the pool, because lookups go through
  // _pooledItems and not through the children.
  item->SetParent(myParent, true);
  item->SetActive(true);
  return item;
}

void PoolingSystem::DestroyItem(Engine::Ref<SceneObject> myObject, float duration) {
  // An object that is already gone has nothing to come back.
  if (!myObject) return;
  // The timer ends with the pool's object, so holding that object (not this component) is enough.
  const Engine::Ref<SceneObject> home(GetSceneObject());
  Engine::Rx::Timer(duration)
      .Subscribe([home, myObject](const Engine::Rx::Unit&) {
        SceneObject* object = myObject.Get();
        SceneObject* pool = home.Get();
        // Either object may have been destroyed while the timer ran; then there is nothing to
        // return or nowhere to return it.
        if (!object || !pool) return;
        object->SetParent(pool, true);
        object->SetActive(false);
      })
      .AddTo(GetSceneObject());
}

namespace {

const Engine::TypeRegistration registration([] {
  using Entry = PoolingSystem::PoolingItems;
  Engine::RegisterRecord<Entry>("PoolingItems")
      .Summary(
          "One pool entry: the template to copy, whose name is the entry's key, how many copies to make at "
          "start (0 or less: the pool's defaultPoolAmount), and how many more to copy at start but keep out of "
          "the scene until the pool grows into them (with poolExpand), so growing in play costs no copying.")
      .Field("template", &Entry::itemTemplate)
      .Field("amount", &Entry::amount)
      .Field("spares", &Entry::spares);
  Engine::RegisterComponent<PoolingSystem>("PoolingSystem")
      .Summary(
          "The scene's object pool: copies of templates made at start and handed out by template name; an item "
          "is free while it is not active in the hierarchy.")
      .Field("poolingItems", &PoolingSystem::poolingItems)
      .Field("defaultPoolAmount", &PoolingSystem::defaultPoolAmount)
      .Field("poolExpand", &PoolingSystem::poolExpand)
      .Operation("DestroyItem", &PoolingSystem::DestroyItem)
      .Validate([](const PoolingSystem& pool, Engine::ValidationContext& context) {
        // The index goes into the error path, so a third entry without a template is reported at
        // /poolingItems/2/template.
        for (std::size_t i = 0; i < pool.poolingItems.size(); ++i) {
          if (pool.poolingItems[i].itemTemplate) continue;
          context.ErrorAt("/poolingItems/" + std::to_string(i) + "/template",
                          "expected a template to copy (\"prefab:Name\"), found none; the entry would make no "
                          "copies and serve no request");
        }
      });
});

}  // namespace
}  // namespace GameAssets::Scripts
