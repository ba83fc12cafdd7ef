/*
 * Checks which sounds and vibrations reach the backends and how the two saved switches hold them
 * back. The fixture installs an in-memory store and recording backends through scope objects; the
 * tests flip a switch or ask for a sound or vibration, then read the store, the mute flags and the
 * recordings. Both switches are saved the other way round from their key names: 0 is on, and 1 or
 * another nonzero value is off. Switched-off sounds still play as muted voices, whereas
 * switched-off haptics are not passed on.
 */
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/media/audio_backend.h"
#include "platform/media/audio_source.h"
#include "platform/media/haptics.h"
#include "platform/store/save_store.h"
#include "presentation/duel_sounds.h"
#include "presentation/haptic_controller.h"
#include "presentation/play_sound.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace Engine;
using BraskFramework::Game::Sound::PlaySound;
using GameAssets::Scripts::HapticController;
using TestSupport::RuntimeTest;

namespace {

// A save in memory and backends that record what the game asked for.
class Feedback : public RuntimeTest {
protected:
  Feedback() {
    // The order matters, since the tests pick clips by index: 0 is "hit", 1 is "whoosh" and 2 is
    // "pop".
    for (const char* name : {"hit", "whoosh", "pop"}) {
      auto clip = std::make_unique<AudioClip>(name);
      clip->duration = 2.0f;
      clips.push_back(std::move(clip));
    }
  }

  // What the store holds under a key, or none.
  std::optional<int> Stored(const char* key) const {
    // Asks for the key first, because a stored -1 is one of the tested values and could not be
    // told from the fallback.
    if (!store->HasKey(key)) return std::nullopt;
    return store->GetInt(key, -1);
  }

  PlaySound& MakePlaySound(const std::string& name = "Sound") {
    SceneObject& object = scene.CreateObject(name);
    // Kept inactive while it is put together, so the component becomes active with its source and
    // clips already set.
    object.SetActive(false);
    auto& speaker = object.AddComponent<AudioSource>();
    auto& sound = object.AddComponent<PlaySound>();
    sound.source = &speaker;
    // The list gets plain pointers; the fixture's own vector keeps owning the clips.
    for (const auto& clip : clips) sound.sounds.emplace_back(clip.get());
    object.SetActive(true);
    return sound;
  }

  HapticController& MakeHaptics() { return scene.CreateObject("Haptics").AddComponent<HapticController>(); }

  std::vector<bool> MutedVoices() const {
    std::vector<bool> muted;
    for (const auto& voice : audio.Playing()) muted.push_back(voice.muted);
    return muted;
  }

  // Members are destroyed in reverse order, so each scope below goes before the store or backend
  // it refers to. Keep every pair in this order.
  std::unique_ptr<SaveStore> store = SaveStore::OpenInMemory();
  SaveStore::CurrentScope storeScope{*store};
  HeadlessAudioBackend audio;
  AudioBackendScope audioScope{audio};
  HeadlessHapticsBackend haptics;
  HapticsBackendScope hapticsScope{haptics};
  std::vector<std::unique_ptr<AudioClip>> clips;
};

TEST_F(Feedback, APlaySoundAlignsItsSourceWithTheSwitchAndStoresItBack) {
  struct Case {
    const char* what;
    std::optional<int> stored;
    bool active;
    int storedAfter;
  };
  const Case cases[] = {
      {"first run: no key", std::nullopt, true, 0},
      {"switched on", 0, true, 0},
      {"switched off", 1, false, 1},
      {"a value other than 0 or 1 counts as off", 2, false, 1},
      {"a negative value counts as off", -1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's sound wrote the key, so the "no key" state has to be made anew.
    store->DeleteAll();
    // Written through the class's constant but read back below under the literal name, which also
    // pins the text of the key that existing saves depend on.
    if (c.stored) store->SetInt(PlaySound::soundKey, *c.stored);
    PlaySound& sound = MakePlaySound();
    EXPECT_EQ(sound.IsActive(), c.active);
    EXPECT_EQ(sound.source->mute, !c.active);
    // The switch is written back in plain form: a missing key becomes 0, and a stored 2 or -1
    // becomes 1.
    EXPECT_EQ(Stored("sound-enabled"), c.storedAfter);
  }
}

TEST_F(Feedback, DisablingMutesWhatPlaysAndWhatComesAfterEnablingUnmutes) {
  PlaySound& sound = MakePlaySound();
  sound.PlaySoundAtIndex(0);
  sound.DisableSound();
  EXPECT_EQ(Stored("sound-enabled"), 1);
  EXPECT_FALSE(sound.IsActive());
  sound.PlaySoundByClip(clips[2].get());
  // The first clip goes on, silently, beside the second.
  EXPECT_THAT(MutedVoices(), ElementsAre(true, true));
  sound.EnableSound();
  EXPECT_EQ(Stored("sound-enabled"), 0);
  sound.PlaySoundAtIndex(1);
  // Enabling also unmutes the two voices that were started earlier, not just the new one.
  EXPECT_THAT(MutedVoices(), ElementsAre(false, false, false));
}

// The switch is one for the game: flipped through any source it mutes or unmutes them all, and a
// source made later follows it.
TEST_F(Feedback, FlippingTheSwitchThroughOneSoundMutesEverySource) {
  PlaySound& first = MakePlaySound("First");
  PlaySound& second = MakePlaySound("Second");
  first.DisableSound();
  EXPECT_TRUE(first.source->mute);
  EXPECT_TRUE(second.source->mute);
  PlaySound& third = MakePlaySound("Third");
  EXPECT_TRUE(third.source->mute);
  second.EnableSound();
  for (const PlaySound* sound : {&first, &second, &third}) EXPECT_FALSE(sound->source->mute);
}

// Each moment of play sounds on its side's source, the opponent's quieter as authored; without an
// opponent's source both sides play on the player's.
TEST_F(Feedback, TheDuelsSoundsPlayOnTheSideOfWhoeverMadeThem) {
  PlaySound& player = MakePlaySound("PlayerSfx");
  PlaySound& opponent = MakePlaySound("OpponentSfx");
  // Half volume marks the opponent's voices, so the table below can tell the two sources apart.
  opponent.source->SetVolume(0.5f);
  DuelSounds& sounds = scene.CreateObject("DuelSounds").AddComponent<DuelSounds>();
  sounds.player = &player;
  sounds.opponent = &opponent;
  sounds.throwSound = clips[1].get();
  sounds.cutSound = clips[2].get();
  sounds.hitSound = clips[0].get();
  sounds.splashSound = clips[2].get();
  EXPECT_EQ(DuelSounds::Instance.Get(), &sounds);

  // A hit is heard as two voices, the hit itself and then the splash, which here shares the clip
  // "pop" with the cut. The lambdas capture nothing, so they convert to plain function pointers.
  const struct {
    const char* what;
    void (*play)(DuelSounds&);
    bool withOpponent;
    std::vector<std::string> heard;  // "clip@volume" of the new voices
  } cases[] = {
      {"the player's throw", [](DuelSounds& s) { s.PlayThrow(false); }, true, {"whoosh@1.00"}},
      {"the opponent's throw", [](DuelSounds& s) { s.PlayThrow(true); }, true, {"whoosh@0.50"}},
      {"a cut", [](DuelSounds& s) { s.PlayCut(); }, true, {"pop@1.00"}},
      {"the player's hit", [](DuelSounds& s) { s.PlayHit(false); }, true, {"hit@1.00", "pop@1.00"}},
      {"the opponent's hit", [](DuelSounds& s) { s.PlayHit(true); }, true, {"hit@0.50", "pop@0.50"}},
      {"the opponent's hit, no source of its own", [](DuelSounds& s) { s.PlayHit(true); }, false,
       {"hit@1.00", "pop@1.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sounds.opponent = c.withOpponent ? Ref<PlaySound>(opponent) : Ref<PlaySound>();
    // Voices from earlier cases are still in the list, so those from this index on belong to the
    // current case.
    const std::size_t before = audio.Playing().size();
    c.play(sounds);
    const auto playing = audio.Playing();
    std::vector<std::string> heard;
    for (std::size_t i = before; i < playing.size(); ++i) {
      char volume[16];
      // Two decimals make the volume comparable as text; 0.5 becomes "@0.50".
      std::snprintf(volume, sizeof volume, "@%.2f", playing[i].volume);
      heard.push_back(playing[i].clip + volume);
    }
    EXPECT_EQ(heard, c.heard);
  }

  // The switch off: every one of them still plays, silently.
  player.DisableSound();
  const std::size_t before = audio.Playing().size();
  // The last case left the opponent's source empty. With it back, the switch flipped on the
  // player's sound is seen to silence the opponent's as well.
  sounds.opponent = &opponent;
  sounds.PlayThrow(true);
  sounds.PlayHit(false);
  const auto playing = audio.Playing();
  // One voice for the throw and two for the hit.
  ASSERT_EQ(playing.size(), before + 3);
  for (std::size_t i = before; i < playing.size(); ++i) EXPECT_TRUE(playing[i].muted);
}

TEST_F(Feedback, PlaysOverlapAsOneShotsAndBadIndicesPlayNothing) {
  PlaySound& sound = MakePlaySound();
  sound.PlaySoundAtIndex(2);
  sound.PlaySoundAtIndex(2);
  // With three clips, 3 is the first index past the end and -1 the one before the start.
  sound.PlaySoundAtIndex(3);
  sound.PlaySoundAtIndex(-1);
  std::vector<std::string> playing;
  for (const auto& voice : audio.Playing()) playing.push_back(voice.clip);
  EXPECT_THAT(playing, ElementsAre("pop", "pop"));

  // A random pick lands on every clip in time and never outside the list.
  std::vector<std::string> picked;
  // "hit" and "whoosh" can come only from these picks. With even odds the chance that 60 of them
  // miss a given clip is (2/3)^60, about 3 in 100 billion.
  for (int i = 0; i < 60; ++i) sound.PlayRandom();
  for (const auto& voice : audio.Playing()) picked.push_back(voice.clip);
  for (const char* name : {"hit", "whoosh", "pop"}) EXPECT_THAT(picked, ::testing::Contains(name));
  // The two plays from above plus 60 picks, so each pick made exactly one voice.
  EXPECT_EQ(picked.size(), 62u);

  sound.sounds.clear();
  sound.PlayRandom();
  EXPECT_EQ(audio.Playing().size(), 62u);
}

TEST_F(Feedback, HapticsPassEveryKindWhileOnAndNoneWhileOff) {
  HapticController& controller = MakeHaptics();
  EXPECT_EQ(HapticController::Instance().Get(), &controller);
  EXPECT_EQ(haptics.initializations, 1);
  EXPECT_TRUE(controller.IsActive());
  // Unlike the sound switch, this one counts as on without writing its key.
  EXPECT_FALSE(store->HasKey("vibrate-enabled"));

  controller.Haptic(HapticKind::LightImpact);
  controller.Haptic(HapticKind::HeavyImpact);
  controller.SuccessHaptic();
  EXPECT_THAT(haptics.played, ElementsAre(HapticKind::LightImpact, HapticKind::HeavyImpact, HapticKind::Success));

  haptics.played.clear();
  controller.DisableHaptic();
  EXPECT_EQ(Stored("vibrate-enabled"), 1);
  // Casts each number from 0 up to and including None, so a kind placed before None in the enum is
  // covered without a change here.
  for (int kind = 0; kind <= static_cast<int>(HapticKind::None); ++kind) controller.Haptic(static_cast<HapticKind>(kind));
  controller.SuccessHaptic();
  EXPECT_THAT(haptics.played, IsEmpty());

  controller.EnableHaptic();
  EXPECT_EQ(Stored("vibrate-enabled"), 0);
  controller.Haptic(HapticKind::LightImpact);
  EXPECT_THAT(haptics.played, ElementsAre(HapticKind::LightImpact));
}

TEST_F(Feedback, TheVibrationSwitchIsReadOnEveryRequest) {
  HapticController& controller = MakeHaptics();
  // Written by something else (another controller, a reset): the next request follows it.
  store->SetInt("vibrate-enabled", 2);
  // Dropped, since a stored 2 counts as off. After the key is deleted the same request goes
  // through, which leaves one recorded kind out of two requests.
  controller.Haptic(HapticKind::HeavyImpact);
  store->DeleteKey("vibrate-enabled");
  controller.Haptic(HapticKind::HeavyImpact);
  EXPECT_THAT(haptics.played, ElementsAre(HapticKind::HeavyImpact));
}

}  // namespace
