/*
 * Plays a small generated WAV file through MixerAudioBackend and checks the volume and playing
 * state that the backend reports for each voice. The fixture writes the file, loads it into a clip
 * and opens the backend; the tests then start voices from requests and use the returned AudioVoice
 * for every later call. The driver is chosen through environment variables, which must be set
 * before Open and belong to the whole process. The last test does without the fixture and captures
 * standard error around a failing Open.
 */
#include "platform/desktop/mixer_audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/media/audio_clip.h"
#include "support/temp_folder.h"

namespace Engine {
namespace {

// A tenth of a second of a quiet tone, 16-bit mono.
void WriteTone(const std::filesystem::path& file) {
  const std::uint32_t rate = 22050;
  std::vector<std::int16_t> samples(rate / 10);
  // A sawtooth from 0 to 9800 that repeats every 50 samples, so 22050 / 50 = 441 times a second.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 50) * 200);
  const auto put32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto put16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream out(file, std::ios::binary);
  const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own eight-byte header: 4 for WAVE, 24 for the format chunk and 8
  // for the data header make 36, plus 4410 bytes of samples.
  put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// On SDL's silent audio driver, so the test needs no sound card.
class MixerAudio : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    file = folder.File("tone.wav");
    WriteTone(file);
    clip.ReadFile(file);
    ASSERT_TRUE(clip.Playable()) << clip.problem;
    std::string error;
    backend = MixerAudioBackend::Open(error);
    ASSERT_TRUE(backend) << error;
  }
  // The backend goes first, while the clip its voices were started from still exists.
  void TearDown() override {
    backend.reset();
  }

  AudioPlayRequest Request(float volume, bool muted, bool oneShot) const {
    AudioPlayRequest request;
    request.clip = &clip;
    request.source = "speaker";
    request.volume = volume;
    request.muted = muted;
    request.oneShot = oneShot;
    return request;
  }

  TestSupport::TempFolder folder;
  std::filesystem::path file;
  AudioClip clip{"tone"};
  std::unique_ptr<MixerAudioBackend> backend;
};

TEST_F(MixerAudio, VolumeAndMuteReachTheMixer) {
  const AudioVoice voice = backend->Start(Request(0.5f, false, false));
  ASSERT_NE(voice, 0u);
  // The mixer's full volume is 128, so 0.5 gives 64.
  EXPECT_EQ(backend->MixerVolume(voice), 64);
  const struct {
    float volume;
    bool muted;
    int mixer;
  } changes[] = {{0.25f, false, 32}, {0.25f, true, 0}, {1.0f, false, 128}, {2.0f, false, 128}, {-1.0f, false, 0}};
  // All rows change the same voice in turn, so the third also shows that unmuting brings the sound
  // back, and the last two that volumes are held within 0 to 128.
  for (const auto& c : changes) {
    backend->SetVolume(voice, c.volume, c.muted);
    EXPECT_EQ(backend->MixerVolume(voice), c.mixer) << c.volume << (c.muted ? " muted" : "");
  }
  // A source muted from the start plays on, silently.
  const AudioVoice muted = backend->Start(Request(0.8f, true, false));
  EXPECT_EQ(backend->MixerVolume(muted), 0);
  EXPECT_TRUE(backend->IsPlaying(muted));
}

TEST_F(MixerAudio, OneShotsOverlapOnTheirOwnChannels) {
  const AudioVoice first = backend->Start(Request(1.0f, false, true));
  const AudioVoice second = backend->Start(Request(0.5f, false, true));
  ASSERT_NE(first, second);
  EXPECT_EQ(backend->MixerVolume(first), 128);
  EXPECT_EQ(backend->MixerVolume(second), 64);
  EXPECT_TRUE(backend->IsPlaying(first));
  EXPECT_TRUE(backend->IsPlaying(second));
  backend->Stop(first);
  EXPECT_FALSE(backend->IsPlaying(first));
  // A stopped voice reports -1, which sets it apart from a muted one at 0.
  EXPECT_EQ(backend->MixerVolume(first), -1);
  EXPECT_TRUE(backend->IsPlaying(second));
}

// A sound device that is not there (an ALSA card no machine has) fails with SDL's reason alone:
// nothing of ALSA's own reaches standard error, where it would bury the game's one line.
TEST(MixerAudioWithoutADevice, FailsWithOneReasonAndNothingOnStandardError) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "hw:97,0", 1);
  const TestSupport::TempFolder folder;
  const std::filesystem::path captured = folder.File("stderr.txt");
  // Flushed before the switch so that earlier output does not land in the captured file, and again
  // after Open so that its output does.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  // Redirecting the descriptor, not the stream, also catches what a library writes to it directly.
  dup2(file, STDERR_FILENO);
  std::string error;
  std::unique_ptr<MixerAudioBackend> backend = MixerAudioBackend::Open(error);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(file);
  // Later tests in this process would otherwise inherit the missing device.
  unsetenv("AUDIODEV");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(backend) << "there is no card 97";
  EXPECT_FALSE(error.empty());
  std::ifstream in(captured);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace Engine
