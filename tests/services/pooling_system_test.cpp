/*
 * Builds pools of copied templates in a live test scene and checks which copy a caller gets, where
 * it stands, and when it goes back. Each test fills in a pool on an inactive object and then
 * activates it, since the pool makes its copies in its Awake. Items are then requested by template
 * name and returned through delayed calls that run on the game clock. Results are read from the
 * pool's item lists, from the item's parent and active state, and from two records written by
 * components on the templates: the shared log and the list of sightings.
 */
#include "services/pooling_system.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/rx/scheduler.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using GameAssets::Scripts::PoolingSystem;
using TestSupport::Recorder;
using TestSupport::RuntimeTest;
using Entry = PoolingSystem::PoolingItems;

namespace {

// What an item saw of its own pose when it was enabled.
struct Sighting {
  Vector3 position;
  Quaternion rotation;
  std::string parent;
};

// Notes its object's world pose and parent in OnEnable, which is where an item's own start-up
// logic would read them.
class PoseProbe final : public Cloneable<PoseProbe> {
public:
  // The probe keeps a pointer, not a reference, so the probe cloned onto each copy of the template
  // writes to the same list as the original.
  explicit PoseProbe(std::vector<Sighting>& sightings) : _sightings(&sightings) {}
  void OnEnable() override {
    const SceneObject* parent = GetSceneObject().Parent();
    _sightings->push_back({GetTransform().Position(), GetTransform().Rotation(), parent ? parent->Name() : "(root)"});
  }

private:
  std::vector<Sighting>* _sightings;
};

std::string ParentOf(const Component& component) {
  const SceneObject* parent = component.GetSceneObject().Parent();
  return parent ? "under " + parent->Name() : "at the root";
}

// The poses compared here pass through moved and turned parents, so rounding is allowed for up to
// 1e-4 on each axis.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class Pool : public RuntimeTest {
protected:
  Pool() {
    // A pose away from the origin lets a test tell a copy that kept the template's pose from one
    // that was reset or moved with its parent.
    splash.Root().GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    splash.Root().AddComponent<PoseProbe>(sightings);
  }

  // A pool configured before its Awake, as a loaded scene would have it.
  PoolingSystem& MakePool(std::vector<Entry> entries, std::int32_t defaultAmount = 10, bool expand = true) {
    SceneObject& object = scene.CreateObject("Pool");
    // The pool is moved and turned on purpose. A copy put under it with its local pose kept would
    // no longer stand at (1, 2, 3) in the world.
    object.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    object.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    // The object must be inactive before the component is added. Otherwise Awake would run at
    // once, before the entries, the default amount and the expand flag are set.
    object.SetActive(false);
    auto& pool = object.AddComponent<PoolingSystem>();
    pool.poolingItems = std::move(entries);
    pool.defaultPoolAmount = defaultAmount;
    pool.poolExpand = expand;
    object.SetActive(true);
    return pool;
  }

  // Counts every timer waiting on the current scheduler, not just the pool's, so tests compare it
  // with a count taken beforehand.
  std::size_t Pending() { return Rx::Scheduler::Current().PendingTimers(); }

  // Declared before the templates, so it is destroyed after them and the probe on the Splash
  // template does not outlive the list it points to.
  std::vector<Sighting> sightings;
  Template splash{"Splash"};
  Template pop{"Pop"};
};

TEST_F(Pool, SizesEachEntryFromItsAmountOrTheDefault) {
  struct Case {
    std::int32_t amount;
    std::int32_t defaultAmount;
    std::size_t copies;
  };
  // An amount above zero is used as it stands, and zero or less falls back to the default. So {-2,
  // 10} gives 10 copies, while {5, 0} gives 5. A default below zero makes no copies, as {0, -4}
  // shows.
  const Case cases[] = {{0, 10, 10}, {3, 10, 3}, {-2, 10, 10}, {5, 0, 5}, {0, 0, 0}, {0, -4, 0}, {-1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("amount " + std::to_string(c.amount) + ", default " + std::to_string(c.defaultAmount));
    PoolingSystem& pool = MakePool({{&splash, c.amount}}, c.defaultAmount);
    ASSERT_EQ(pool.PooledItems().size(), 1u);
    EXPECT_EQ(pool.PooledItems()[0].size(), c.copies);
    for (const auto& item : pool.PooledItems()[0]) {
      EXPECT_FALSE(item->ActiveSelf());
      EXPECT_EQ(item->Parent(), &pool.GetSceneObject());
    }
  }
}

TEST_F(Pool, EachCopyIsMadeThenSwitchedOffThenParentedKeepingItsWorldPose) {
  auto& recorder = pop.Root().AddComponent<Recorder>(log, "Pop");
  // The handler captures a pointer to the log's lines because it is copied along with the recorder
  // onto every pooled copy.
  recorder.onEnable = [lines = &log.lines](Recorder& r) { lines->push_back("enabled " + ParentOf(r)); };
  recorder.onDisable = [lines = &log.lines](Recorder& r) { lines->push_back("disabled " + ParentOf(r)); };

  PoolingSystem& pool = MakePool({{&splash, 2}, {&pop, 1}});
  ASSERT_EQ(pool.PooledItems().size(), 2u);
  EXPECT_EQ(pool.PooledItems()[0].size(), 2u);
  EXPECT_EQ(pool.PooledItems()[1].size(), 1u);
  // Both the enabling and the disabling happen at the root, so the copy is moved under the pool
  // only after it is off. Moving it earlier would change the last line to "disabled under Pool".
  EXPECT_THAT(log.lines,
              ElementsAre("Pop.Awake", "Pop.OnEnable", "enabled at the root", "Pop.OnDisable", "disabled at the root"));
  ASSERT_EQ(sightings.size(), 2u) << "each Splash copy was enabled once";
  for (const auto& item : pool.PooledItems()[0]) {
    ExpectNear(item->GetTransform().Position(), {1.0f, 2.0f, 3.0f});
  }
}

TEST_F(Pool, AnEntryWithNoFreeCopyGrowsOnlyWhenExpansionIsOn) {
  for (const bool expand : {true, false}) {
    SCOPED_TRACE(expand ? "expanding" : "fixed");
    // An amount of 0 with a default of 0 gives an entry that exists but holds no copies, so the
    // very first request has to grow it or fail.
    PoolingSystem& empty = MakePool({{&splash, 0}}, 0, expand);
    SceneObject* made = empty.GetPooledItem("Splash");
    EXPECT_EQ(made != nullptr, expand);
    EXPECT_EQ(empty.PooledItems()[0].size(), expand ? 1u : 0u);
    if (made) {
      EXPECT_FALSE(made->ActiveSelf()) << "a new copy is handed out still inactive";
      EXPECT_EQ(made->Parent(), &empty.GetSceneObject());
    }

    PoolingSystem& pair = MakePool({{&pop, 2}}, 10, expand);
    EXPECT_NE(pair.InstantiateItem("Pop"), nullptr);
    EXPECT_NE(pair.InstantiateItem("Pop"), nullptr);
    // Both copies are active by now. This request makes a third one when expansion is on and
    // returns null when it is off.
    SceneObject* third = pair.InstantiateItem("Pop");
    EXPECT_EQ(third != nullptr, expand);
    ASSERT_EQ(pair.PooledItems()[0].size(), expand ? 3u : 2u);
    if (third) {
      // A grown copy is appended, so the copies already in the list keep their indexes.
      EXPECT_EQ(pair.PooledItems()[0][2].Get(), third);
    }
  }
}

// Spares are copied at start but stay out of the scene until the pool grows into them, so a pool
// with spares calls its items' callbacks, hands out and parents its items exactly as one without;
// once the spares are used up it copies afresh.
TEST_F(Pool, SparesJoinTheSceneOnlyWhenThePoolGrowsIntoThem) {
  pop.Root().AddComponent<Recorder>(log, "Pop");
  struct Run {
    std::vector<std::string> lines;
    std::vector<std::string> parents;
    std::size_t items = 0;
  };
  // Plays the same four requests on a pool with one copy and the given number of spares. No item
  // is returned between requests, so each call needs another copy. With two spares and expansion
  // on, the first call takes the pool's own copy, the next two take the spares and the fourth
  // copies afresh.
  const auto play = [&](std::int32_t spares, bool expand) {
    log.Clear();
    Run run;
    PoolingSystem& pool = MakePool({{&pop, 1, spares}}, 10, expand);
    for (int i = 0; i < 4; ++i) {
      SceneObject* item = pool.InstantiateItem("Pop", {static_cast<float>(i), 0.0f, 0.0f});
      // Failed requests are recorded as "none", so the two runs are also compared on which calls
      // failed.
      run.parents.push_back(item ? ParentOf(*item->GetComponent<Recorder>()) : "none");
    }
    run.lines = log.lines;
    run.items = pool.PooledItems()[0].size();
    return run;
  };
  for (const bool expand : {true, false}) {
    SCOPED_TRACE(expand ? "expanding" : "fixed");
    const Run fresh = play(0, expand);
    const Run spared = play(2, expand);
    EXPECT_EQ(spared.lines, fresh.lines);
    EXPECT_EQ(spared.parents, fresh.parents);
    EXPECT_EQ(spared.items, fresh.items);
    // One copy at the start plus three grown ones makes 4. A fixed pool stays at 1 even when it
    // has spares.
    EXPECT_EQ(fresh.items, expand ? 4u : 1u);
  }
  // Before it grows, a pool with spares has woken only its own copies.
  log.Clear();
  PoolingSystem& pool = MakePool({{&pop, 1, 3}});
  EXPECT_THAT(log.lines, ElementsAre("Pop.Awake", "Pop.OnEnable", "Pop.OnDisable"));
  EXPECT_EQ(pool.PooledItems()[0].size(), 1u);
}

// Counts the copies made of its object's tree.
class CopyCounter final : public Cloneable<CopyCounter> {
public:
  explicit CopyCounter(int& copies) : _copies(&copies) {}
  // Only copy construction counts. The counter added to the template itself is built by the other
  // constructor and leaves the number at zero.
  CopyCounter(const CopyCounter& other) : Cloneable<CopyCounter>(other), _copies(other._copies) { ++*_copies; }

private:
  int* _copies;
};

// A scene loaded again (a retry) makes a new pool of the same templates: it takes the spares the
// old one left instead of copying them again, and grows into them as into its own.
TEST_F(Pool, APoolAfterAnotherTakesTheSparesItLeft) {
  int copies = 0;
  pop.Root().AddComponent<CopyCounter>(copies);
  PoolingSystem& first = MakePool({{&pop, 1, 3}});
  // One copy for the pool and three spares, all made when the pool wakes.
  EXPECT_EQ(copies, 4);
  Destroy(first.GetSceneObject());
  Frames(1);
  PoolingSystem& second = MakePool({{&pop, 1, 3}});
  EXPECT_EQ(copies, 5) << "only its own copy is new";
  // The first request takes the pool's own copy and the next two take inherited spares, so nothing
  // new is copied and one spare is left over.
  for (int i = 0; i < 3; ++i) EXPECT_NE(second.InstantiateItem("Pop"), nullptr);
  EXPECT_EQ(copies, 5);
  EXPECT_EQ(second.PooledItems()[0].size(), 3u);
  // Its last spare is left in turn; a pool of other templates frees it, so the next one copies
  // all its spares afresh.
  Destroy(second.GetSceneObject());
  Frames(1);
  MakePool({{&splash, 1}});
  MakePool({{&pop, 1, 3}});
  // The last pool makes one copy and three spares, so 5 + 4 = 9. If the leftover spare had been
  // kept, the count would have stopped at 8.
  EXPECT_EQ(copies, 9);
}

TEST_F(Pool, AnItemIsFreeWhenItIsNotActiveInTheHierarchy) {
  // With expansion off, a busy item shows up as a null result instead of being hidden by a fresh
  // copy.
  PoolingSystem& pool = MakePool({{&splash, 1}}, 10, false);
  SceneObject& holder = scene.CreateObject("Holder");
  SceneObject* item = pool.InstantiateItem("Splash", {0.0f, 0.0f, 0.0f}, IdentityRotation(), &holder);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(pool.GetPooledItem("Splash"), nullptr) << "the only item is in use";

  holder.SetActive(false);
  // The item's own flag stays on while its parent is off, so a search that looked only at that
  // flag would call it busy.
  EXPECT_TRUE(item->ActiveSelf());
  EXPECT_EQ(pool.GetPooledItem("Splash"), item) << "its parent is off, so it is free";

  holder.SetActive(true);
  item->SetActive(false);
  EXPECT_EQ(pool.GetPooledItem("Splash"), item);
  EXPECT_EQ(item->Parent(), &holder) << "a user's deactivation leaves it where it was";
  EXPECT_EQ(pool.InstantiateItem("Splash", {7.0f, 0.0f, 0.0f}), item);
  EXPECT_EQ(item->Parent(), &holder) << "the forms without a parent keep the last one";
}

TEST_F(Pool, KeysAreTheExactNamesOfTheTemplates) {
  PoolingSystem& pool = MakePool({{&splash, 1}, {&pop, 1}});
  // Renaming the copy shows that keys are matched against the template's name: "Splash" still
  // finds it and "Splash (copy)" does not.
  pool.PooledItems()[0][0]->SetName("Splash (copy)");
  // With expansion off, a result that is not null must be a copy that was already pooled.
  pool.poolExpand = false;
  struct Case {
    const char* key;
    bool found;
  };
  const Case cases[] = {{"Splash", true}, {"Pop", true},   {"splash", false},       {"Splash ", false},
                        {"", false},      {"Pops", false}, {"Splash (copy)", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key '") + c.key + "'");
    // GetPooledItem does not activate what it finds, so the copies stay free and one case cannot
    // affect the next.
    EXPECT_EQ(pool.GetPooledItem(c.key) != nullptr, c.found);
  }
}

TEST_F(Pool, OnlyTheFirstEntryWithANameIsEverSearched) {
  Template otherSplash("Splash");
  PoolingSystem& pool = MakePool({{&splash, 1}, {&otherSplash, 3}}, 10, false);
  SceneObject* first = pool.InstantiateItem("Splash");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, pool.PooledItems()[0][0].Get());
  // The first entry's single copy is now active. The search stops at that entry and, with
  // expansion off, returns null although three copies lie free in the second.
  EXPECT_EQ(pool.InstantiateItem("Splash"), nullptr) << "the second entry's free copies are never used";
}

TEST_F(Pool, EveryFormPlacesTheItemBeforeActivatingIt) {
  // One copy for each form below, as none is returned between the cases.
  PoolingSystem& pool = MakePool({{&splash, 4}});
  SceneObject& holder = scene.CreateObject("Holder");
  holder.GetTransform().SetPosition({-3.0f, 1.0f, 2.0f});
  holder.GetTransform().SetEulerAngles({0.0f, 0.0f, 45.0f});
  // The holder is moved, turned and scaled, so the position and rotation passed in match the
  // sighting only if they are applied as world values.
  holder.GetTransform().SetLocalScale(Vector3(2.0f));
  const Vector3 at{4.0f, -1.0f, 9.0f};
  const Quaternion turn = FromEuler({10.0f, 20.0f, 30.0f});

  struct Case {
    const char* form;
    std::function<SceneObject*()> take;
    Vector3 position;
    Quaternion rotation;
    std::string parent;
  };
  // The form with only a name keeps the template's own pose, (1, 2, 3) without rotation, even
  // though the pool is turned by 90 degrees. The form with only a position leaves the rotation at
  // identity.
  const Case cases[] = {
      {"name", [&] { return pool.InstantiateItem("Splash"); }, {1.0f, 2.0f, 3.0f}, IdentityRotation(), "Pool"},
      {"position", [&] { return pool.InstantiateItem("Splash", at); }, at, IdentityRotation(), "Pool"},
      {"rotation", [&] { return pool.InstantiateItem("Splash", at, turn); }, at, turn, "Pool"},
      {"parent", [&] { return pool.InstantiateItem("Splash", at, turn, &holder); }, at, turn, "Holder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Drops the sightings made when the pool first enabled its copies, and those of the case
    // before.
    sightings.clear();
    SceneObject* item = c.take();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->ActiveInHierarchy());
    // A single sighting that already shows the final pose and parent means that the item was
    // placed first and enabled once.
    ASSERT_EQ(sightings.size(), 1u);
    ExpectNear(sightings[0].position, c.position);
    EXPECT_LT(AngleBetween(sightings[0].rotation, c.rotation), 0.01f);
    EXPECT_EQ(sightings[0].parent, c.parent);
    ExpectNear(item->GetTransform().Position(), c.position);
  }
}

TEST_F(Pool, DestroyItemReturnsTheItemAfterItsDelayInGameTime) {
  PoolingSystem& pool = MakePool({{&splash, 1}}, 10, false);
  SceneObject& holder = scene.CreateObject("Holder");
  holder.GetTransform().SetPosition({0.0f, 10.0f, 0.0f});
  SceneObject* item = pool.InstantiateItem("Splash", {2.0f, 2.0f, 2.0f}, IdentityRotation(), &holder);
  ASSERT_NE(item, nullptr);
  auto& recorder = item->AddComponent<Recorder>(log, "Item");
  // Updates would add a line each frame and bury the one event that is checked.
  recorder.recordUpdates = false;
  recorder.onDisable = [lines = &log.lines](Recorder& r) { lines->push_back("disabled " + ParentOf(r)); };

  // At half speed the 0.5 s delay takes a full second of unscaled time. The 55 frames below would
  // be about 0.92 s unscaled, so a timer that ignored the scale would already have fired.
  runtime.GetClock().timeScale = 0.5;
  pool.DestroyItem(item, 0.5f);
  EXPECT_TRUE(item->ActiveSelf()) << "the call itself changes nothing";
  EXPECT_EQ(item->Parent(), &holder);
  Frames(55);  // 0.46 s of game time
  EXPECT_TRUE(item->ActiveSelf()) << "the time scale stretches the delay";
  log.Clear();
  Frames(10);
  EXPECT_FALSE(item->ActiveSelf());
  EXPECT_EQ(item->Parent(), &pool.GetSceneObject());
  EXPECT_THAT(log.lines, ElementsAre("Item.OnDisable", "disabled under Pool")) << "reparented, then deactivated";
  // Going back under the pool keeps the world position, although the pool and the holder stand in
  // different places.
  ExpectNear(item->GetTransform().Position(), {2.0f, 2.0f, 2.0f});
  EXPECT_EQ(pool.GetPooledItem("Splash"), item);
}

TEST_F(Pool, EachDestroyItemCallRunsItsOwnTimer) {
  PoolingSystem& pool = MakePool({{&splash, 1}}, 10, false);
  SceneObject& holder = scene.CreateObject("Holder");
  SceneObject* item = pool.InstantiateItem("Splash", {}, IdentityRotation(), &holder);
  const std::size_t before = Pending();
  pool.DestroyItem(item, 0.2f);
  pool.DestroyItem(item, 0.6f);
  // A second call for the same item adds a timer; it neither replaces nor extends the first.
  EXPECT_EQ(Pending(), before + 2);

  driver.RunForGameTime(0.3);
  EXPECT_FALSE(item->ActiveSelf());
  EXPECT_EQ(pool.InstantiateItem("Splash", {}, IdentityRotation(), &holder), item) << "handed out again";
  // This brings the game time to about 0.7 s, past the second timer's 0.6 s. Handing the item out
  // again did not cancel that timer, so it cuts the item's second use short.
  driver.RunForGameTime(0.4);
  EXPECT_FALSE(item->ActiveSelf()) << "the second call still returns it";
  EXPECT_EQ(item->Parent(), &pool.GetSceneObject());
  EXPECT_EQ(Pending(), before);
}

TEST_F(Pool, PendingReturnsAreDroppedWithThePoolsObject) {
  PoolingSystem& pool = MakePool({{&splash, 1}});
  SceneObject& holder = scene.CreateObject("Holder");
  // The item hangs under the holder, so destroying the pool's object does not take it along. The
  // Ref lets the test check later that it still exists.
  const Ref<SceneObject> item = pool.InstantiateItem("Splash", {}, IdentityRotation(), &holder);
  const std::size_t before = Pending();
  pool.DestroyItem(item, 0.2f);
  pool.DestroyItem(item, 0.4f);
  Destroy(pool.GetSceneObject());
  Frames(1);
  EXPECT_EQ(Pending(), before);
  // Runs past both delays, 0.2 s and 0.4 s, to show that no return happens late.
  driver.RunForGameTime(1.0);
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->ActiveSelf());
  EXPECT_EQ(item->Parent(), &holder);
}

TEST_F(Pool, DestroyItemTakesInAnyObjectButHandsOutOnlyItsOwnCopies) {
  PoolingSystem& pool = MakePool({{&splash, 1}}, 10, false);
  ASSERT_NE(pool.InstantiateItem("Splash"), nullptr);
  // Shares its name with the entry, so only membership in the pool's list can tell it from a
  // pooled copy.
  SceneObject& stranger = scene.CreateObject("Splash");
  pool.DestroyItem(&stranger, 0.0f);
  Frames(1);
  EXPECT_FALSE(stranger.ActiveSelf());
  EXPECT_EQ(stranger.Parent(), &pool.GetSceneObject());
  // The stranger is now inactive, has the right name and sits under the pool, yet it is not found:
  // the search goes through the pool's list, not its children.
  EXPECT_EQ(pool.GetPooledItem("Splash"), nullptr);
  EXPECT_EQ(pool.PooledItems()[0].size(), 1u);
}

TEST_F(Pool, CopiesDestroyedElsewhereAreSkipped) {
  PoolingSystem& pool = MakePool({{&splash, 2}}, 10, false);
  Destroy(*pool.PooledItems()[0][0]);
  Frames(1);
  // The destroyed copy's slot stays in the list, so the surviving copy is still at index 1 and the
  // search has to step over index 0.
  EXPECT_EQ(pool.GetPooledItem("Splash"), pool.PooledItems()[0][1].Get());
}

TEST_F(Pool, InstanceIsTheLastPoolCreatedUntilThatPoolIsDestroyed) {
  auto& recorder = pop.Root().AddComponent<Recorder>(log, "Pop");
  // This runs while the pool is still making its copies in Awake, so it records what the copies'
  // own Awake would find in Instance.
  recorder.onAwake = [lines = &log.lines](Recorder&) {
    lines->push_back(PoolingSystem::Instance ? "pool " + PoolingSystem::Instance->GetSceneObject().Name() : "no pool");
  };

  PoolingSystem& first = MakePool({{&pop, 1}});
  EXPECT_EQ(PoolingSystem::Instance.Get(), &first);
  EXPECT_THAT(log.lines, ElementsAre("Pop.Awake", "pool Pool", "Pop.OnEnable", "Pop.OnDisable"))
      << "set before any copy is made";

  // Awake runs on a disabled component too, and that is when the pool takes over.
  SceneObject& object = scene.CreateObject("Second");
  object.SetActive(false);
  auto& second = object.AddComponent<PoolingSystem>();
  second.SetEnabled(false);
  // Adding a component to an inactive object does not wake it, so the first pool is still in
  // place.
  EXPECT_EQ(PoolingSystem::Instance.Get(), &first);
  object.SetActive(true);
  EXPECT_EQ(PoolingSystem::Instance.Get(), &second);

  object.SetActive(false);
  EXPECT_EQ(PoolingSystem::Instance.Get(), &second) << "never cleared";
  Destroy(object);
  Frames(1);
  // Instance stops pointing to the pool once its object is gone, though nothing had cleared it
  // when the object was merely switched off.
  EXPECT_FALSE(PoolingSystem::Instance);
  EXPECT_EQ(PoolingSystem::Instance.Get(), nullptr) << "no fallback to the first pool";
}

}  // namespace
