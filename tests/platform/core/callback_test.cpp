/*
 * Checks Callback and ResponseList with Counter objects that append their name, operation and
 * argument to a shared list, so one comparison shows which calls ran and in what order. Equality
 * of callbacks is tested first because removing a listener depends on it. The other tests cover
 * the order of responses, changes made while a list is being invoked, and targets that are
 * destroyed before the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/callback.h"
#include "platform/core/response_list.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;

namespace {

// Keeps a pointer to the test's vector, so the vector has to be declared before the counters and
// outlive them.
struct Counter final : Object {
  explicit Counter(std::vector<std::string>& calls, std::string counterName = "Counter")
      : Object(std::move(counterName)), log(&calls) {}
  void Hit() { log->push_back(Name() + ".Hit"); }
  void Miss() { log->push_back(Name() + ".Miss"); }
  void Add(int amount) { log->push_back(Name() + ".Add " + std::to_string(amount)); }
  // Const, unlike Add, so that callbacks to const member functions are covered as well.
  void Show(int amount) const { log->push_back(Name() + ".Show " + std::to_string(amount)); }
  std::vector<std::string>* log;
};

TEST(Callbacks, EqualityFollowsTargetAndOperation) {
  std::vector<std::string> calls;
  Counter a(calls, "A");
  Counter b(calls, "B");
  // Kept in a variable so it can be wrapped twice. A copy of one callback equals it, but two
  // wrappings of the same lambda do not, so a lambda listener can be removed only through a kept
  // callback.
  auto lambda = [] {};
  const Callback<> hitA(a, &Counter::Hit);
  const Callback<> fromLambda(lambda);
  struct Case {
    Callback<> left, right;
    bool equal;
    const char* what;
  };
  const Case cases[] = {
      {hitA, Callback<>(a, &Counter::Hit), true, "made separately for the same target and operation"},
      {hitA, Callback<>(&a, &Counter::Hit), true, "from a pointer or a reference"},
      {hitA, Callback<>(b, &Counter::Hit), false, "another target"},
      {hitA, Callback<>(a, &Counter::Miss), false, "another operation"},
      {fromLambda, fromLambda, true, "a lambda callback and its copy"},
      {fromLambda, Callback<>(lambda), false, "the same lambda wrapped twice"},
      {hitA, fromLambda, false, "member against lambda"},
  };
  // Compares the result of == with the flag, because some rows expect the two sides to differ.
  for (const Case& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.what;
  EXPECT_EQ(Callback<int>(a, &Counter::Add), Callback<int>(a, &Counter::Add));
  EXPECT_EQ(Callback<int>(a, &Counter::Show), Callback<int>(a, &Counter::Show));
}

TEST(Callbacks, DestroyedTargetIsSkipped) {
  std::vector<std::string> calls;
  Callback<int> add;
  {
    Counter gone(calls, "Gone");
    add = Callback<int>(gone, &Counter::Add);
    add(1);
  }
  // The target is gone, so this call must add nothing and must not touch the dead object.
  add(2);
  EXPECT_THAT(calls, ElementsAre("Gone.Add 1"));
  EXPECT_FALSE(add.TargetAlive());
}

// Invoke(5) hands 5 to the plain configured response and to the listeners, while the fixed one
// keeps its own 7. The listeners run in the order they were added, B before A.
TEST(ResponseLists, ConfiguredSwitchedOnInOrderThenRunTimeOnes) {
  std::vector<std::string> calls;
  Counter a(calls, "A");
  Counter b(calls, "B");
  ResponseList<int> list;
  list.AddConfigured(a, "Add", [](Object& target, int amount) { static_cast<Counter&>(target).Add(amount); });
  // The last argument adds the response switched off, and the returned index is what SetEnabled
  // takes later. Once on, it runs in its original place, between A.Add and B.Add 7.
  const std::size_t off =
      list.AddConfiguredFixed(b, "Add", [](Object& target) { static_cast<Counter&>(target).Add(99); }, "[99]", false);
  list.AddConfiguredFixed(b, "Add", [](Object& target) { static_cast<Counter&>(target).Add(7); }, "[7]");
  list.AddListener(Callback<int>(b, &Counter::Show));
  list.AddListener(Callback<int>(a, &Counter::Show));
  list.Invoke(5);
  EXPECT_THAT(calls, ElementsAre("A.Add 5", "B.Add 7", "B.Show 5", "A.Show 5"));

  calls.clear();
  list.SetEnabled(off, true);
  list.RemoveListener(Callback<int>(b, &Counter::Show));  // a separately made equal callback
  list.Invoke(1);
  EXPECT_THAT(calls, ElementsAre("A.Add 1", "B.Add 99", "B.Add 7", "A.Show 1"));
}

TEST(ResponseLists, ChangesDuringAnInvocation) {
  std::vector<std::string> calls;
  Counter a(calls, "A");
  ResponseList<> list;
  Callback<> miss(a, &Counter::Miss);
  Callback<> remover([&] {
    calls.push_back("remover");
    list.RemoveListener(miss);
    list.AddListener(Callback<>(a, &Counter::Hit));
  });
  // Has to be added before miss: the test needs the removal to happen while miss is still waiting
  // for its turn.
  list.AddListener(remover);
  list.AddListener(miss);
  list.Invoke();
  EXPECT_THAT(calls, ElementsAre("remover")) << "removed calls do not run, added ones wait";
  calls.clear();
  // Without this, the second invocation would run remover again and log it before A.Hit.
  list.RemoveListener(remover);
  list.Invoke();
  EXPECT_THAT(calls, ElementsAre("A.Hit"));
}

TEST(ResponseLists, DestroyedConfiguredTargetIsSkipped) {
  std::vector<std::string> calls;
  ResponseList<> list;
  auto gone = std::make_unique<Counter>(calls, "Gone");
  list.AddConfiguredFixed(*gone, "Hit", [](Object& target) { static_cast<Counter&>(target).Hit(); });
  // The configured function casts and uses its target without a check, so the list itself must
  // notice that the target is gone.
  gone.reset();
  list.Invoke();
  EXPECT_TRUE(calls.empty());
}

}  // namespace
