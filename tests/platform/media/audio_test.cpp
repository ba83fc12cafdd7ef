/*
 * Checks sound from the bytes of a WAV file up to the trace of what a source plays. The header
 * test builds files with WavWriter and reads them back with ReadWavHeader. The AudioSources
 * fixture writes three sounds into a temporary asset folder, loads them through an AssetDatabase
 * and installs a headless backend. Its playback tests drive one AudioSource by whole frames, 60 to
 * the second, and look at the backend's voices, the trace lines or the logged warnings. A trace is
 * read once its TraceSession has gone out of scope.
 */
#include <filesystem>
#include <sstream>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/assets/asset_limits.h"
#include "platform/assets/validator.h"
#include "platform/core/log.h"
#include "platform/media/audio_source.h"
#include "platform/media/wav_file.h"
#include "platform/media/wav_writer.h"
#include "platform/trace/trace.h"
#include "support/runtime_fixture.h"
#include "support/temp_folder.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace Engine;
using MediaTests::WavWriter;

namespace {

TEST(WavHeader, GivesTheLengthOfEveryEncodingWeReadAndSaysWhatIsWrongWithTheRest) {
  std::string extensible;  // WAVE_FORMAT_EXTENSIBLE around 24-bit PCM
  {
    WavWriter fmt;
    fmt.Format(0xFFFE, 2, 48000, 24);
    // Offset 20 skips the 12-byte RIFF/WAVE header and the 8-byte chunk header, which leaves the
    // 16 bytes of plain format fields.
    std::string body = fmt.Bytes().substr(20, 16);
    // The length of 10 is spelled out because the literal holds zero bytes, where a plain C string
    // would end. The body comes to 16 + 10 + 14 = 40 bytes.
    body += std::string("\x16\x00\x18\x00\x03\x00\x00\x00\x01\x00", 10) + std::string(14, '\0');
    // A frame is 2 channels of 3 bytes, so 48000 * 6 bytes last exactly one second.
    extensible = WavWriter().Chunk("fmt ", body).Data(48000 * 6).Bytes();
  }
  struct Case {
    const char* what;
    std::string bytes;
    double duration;  // negative: refused
    const char* problem;
  };
  // A duration is the data bytes over the rate times the bytes per frame: 22050 / (22050 * 2) =
  // 0.5 for 16-bit mono, 44100 / (44100 * 4) = 0.25 for floats. The 3-byte "LIST" chunk is
  // followed by a pad byte that the reader has to skip to find the next chunk. A block of 2 cannot
  // hold two 16-bit channels, which need 4.
  const Case cases[] = {
      {"16-bit mono", WavWriter().Format(1, 1, 22050, 16).Data(22050).Bytes(), 0.5, ""},
      {"8-bit stereo after an odd-sized chunk",
       WavWriter().Chunk("LIST", "abc").Format(1, 2, 8000, 8).Chunk("cue ", "").Data(16000).Bytes(), 1.0, ""},
      {"32-bit floats", WavWriter().Format(3, 1, 44100, 32).Data(44100).Bytes(), 0.25, ""},
      {"24-bit in the extensible form", extensible, 1.0, ""},
      {"no RIFF header", std::string("ID3\x03 tag and then an mp3"), -1, "is not a WAV file (no RIFF/WAVE header)"},
      {"another encoding", WavWriter().Format(2, 1, 22050, 4, 256).Data(512).Bytes(), -1,
       "holds encoding 2 at 4 bits; expected PCM (8, 16, 24 or 32 bits) or floats (32 or 64 bits)"},
      {"a block size that does not fit", WavWriter().Format(1, 2, 22050, 16, 2).Data(512).Bytes(), -1,
       "has a \"fmt \" chunk that does not add up (channels 2, rate 22050, block 2)"},
      {"no data chunk", WavWriter().Format(1, 1, 22050, 16).Bytes(), -1, "has no \"data\" chunk"},
      {"data cut short", WavWriter().Format(1, 1, 22050, 16).Data(100, 4000).Bytes(), -1,
       "has its \"data\" chunk cut short (4000 bytes announced, 100 there)"},
      {"data before the format", WavWriter().Data(10).Format(1, 1, 22050, 16).Bytes(), -1,
       "has its \"data\" chunk before the \"fmt \" chunk"},
  };
  TestSupport::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("sound.wav", c.bytes);
    WavInfo info;
    std::string problem;
    const bool read = ReadWavHeader(folder.Root() / "sound.wav", info, problem);
    EXPECT_EQ(read, c.duration >= 0);
    EXPECT_EQ(problem, c.problem);
    if (read) {
      EXPECT_DOUBLE_EQ(info.duration, c.duration);
    }
  }
  // What is not a sound's file is refused without reading it: opening a pipe to read waits for a
  // writer, and the big file takes no disk space.
  ASSERT_EQ(mkfifo((folder.Root() / "pipe.wav").c_str(), 0600), 0);
  // The file starts out valid, so its size alone is the reason for refusal once it is stretched
  // one byte past the limit.
  folder.Write("huge.wav", WavWriter().Format(1, 1, 22050, 16).Data(100).Bytes());
  std::filesystem::resize_file(folder.Root() / "huge.wav", kMaxSoundFileBytes + 1);
  // The empty name joins to the folder itself, which gives the directory case.
  const std::pair<const char*, std::string> refused[] = {
      {"pipe.wav", "is not a regular file (a folder, device, pipe or socket)"},
      {"", "is not a regular file (a folder, device, pipe or socket)"},
      {"huge.wav", "has 268435457 bytes, more than the 268435456 a sound may have"},
  };
  for (const auto& [file, problem] : refused) {
    SCOPED_TRACE(file);
    WavInfo info;
    std::string why;
    EXPECT_FALSE(ReadWavHeader(folder.Root() / file, info, why));
    EXPECT_EQ(why, problem);
  }
}

// The lines of a trace, from their kind on.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix = "sound.") {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Each line must contain "kind": without it find returns npos and substr throws. Cutting here
    // keeps whatever precedes the kind out of the expected text.
    const std::string kind = line.substr(line.find("\"kind\""));
    if (kind.starts_with("\"kind\":\"" + prefix)) lines.push_back(kind);
  }
  return lines;
}

class AudioSources : public TestSupport::RuntimeTest {
protected:
  AudioSources() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("sounds/hit.wav", WavWriter().Format(1, 1, 1000, 16).Data(1000).Bytes());  // 0.5 s
    assets.Write("sounds/ui/click.wav", WavWriter().Format(1, 1, 1000, 8).Data(100).Bytes());
    // The RIFF and WAVE marks are in place, but the 7 bytes after them are too few for an 8-byte
    // chunk header, so no "fmt " chunk is found.
    assets.Write("sounds/broken.wav", "RIFF....WAVEnothing");
    LoadReport report;
    // ADD_FAILURE is used because the ASSERT macros return from the function, which a constructor
    // does not allow.
    if (!database.LoadAll(report)) ADD_FAILURE() << report.Format();
    hit = Ref<AudioClip>(database.Get<AudioClip>("sound:hit"));
    click = Ref<AudioClip>(database.Get<AudioClip>("sound:ui/click"));
    broken = Ref<AudioClip>(database.Get<AudioClip>("sound:broken"));
    source = &scene.CreateObject("Speaker").AddComponent<AudioSource>();
  }

  // The order of these members matters: the database takes its path from the folder, and the scope
  // refers to the backend, so it must be destroyed before it.
  TestSupport::TempFolder assets;
  AssetDatabase database{assets.Root()};
  HeadlessAudioBackend backend;
  AudioBackendScope installed{backend};
  Ref<AudioClip> hit, click, broken;
  AudioSource* source = nullptr;
};

TEST_F(AudioSources, ClipsKnowTheirLengthFromTheirFiles) {
  // An unreadable file still yields a clip; it is not null, only not playable.
  ASSERT_TRUE(hit && click && broken);
  EXPECT_FLOAT_EQ(hit->duration, 0.5f);
  EXPECT_FLOAT_EQ(click->duration, 0.1f);
  EXPECT_TRUE(hit->Playable());
  EXPECT_FALSE(broken->Playable());
}

TEST_F(AudioSources, OneShotsOverlapAndMutingSilencesEverythingPlaying) {
  std::ostringstream out;
  {
    TraceSession session(out);
    source->volume = 0.8f;
    source->PlayOneShot(hit);
    Frames(6);  // 0.1 s: the first hit still plays
    // The scale multiplies the source's volume, so the trace shows 0.8 * 0.5 = 0.4.
    source->PlayOneShotScaled(click, 0.5f);
    EXPECT_EQ(backend.Playing().size(), 2u) << "the second one-shot does not cut the first";
    source->SetMute(true);
    for (const auto& voice : backend.Playing()) EXPECT_TRUE(voice.muted) << voice.clip;
    source->PlayOneShot(hit);
    // The first hit ends at 0.5 s and the click at 0.1 + 0.1 = 0.2 s; the muted hit began at 0.1 s
    // and lasts until 0.6 s.
    Frames(27);  // at 0.55 s the first two have ended, the third plays on
    EXPECT_EQ(backend.Playing().size(), 1u);
    source->Stop();
    // An empty clip is accepted and leaves no line in the trace.
    source->PlayOneShot(Ref<AudioClip>());
  }
  EXPECT_THAT(
      Lines(out.str()),
      ElementsAre(
          R"("kind":"sound.play","source":"Speaker","clip":"hit","muted":false,"volume":0.8,"oneShot":true})",
          R"("kind":"sound.play","source":"Speaker","clip":"ui/click","muted":false,"volume":0.4,"oneShot":true})",
          R"("kind":"sound.play","source":"Speaker","clip":"hit","muted":true,"volume":0.8,"oneShot":true})",
          R"("kind":"sound.stop","source":"Speaker","clip":"hit"})"));
  EXPECT_TRUE(backend.Playing().empty());
}

TEST_F(AudioSources, PlayRestartsItsOwnClipAndALoopPlaysUntilStoppedOrSwitchedOff) {
  source->clip = hit;
  source->Play();
  Frames(12);
  source->Play();
  EXPECT_EQ(backend.Playing().size(), 1u) << "Play restarts, it does not overlap";
  // This is 0.6 s after the first Play, so the clip would be over by now had the second Play not
  // started it again.
  Frames(24);
  EXPECT_TRUE(source->IsPlaying()) << "0.4 s into the restarted clip of 0.5 s";
  Frames(12);
  EXPECT_FALSE(source->IsPlaying());

  source->loop = true;
  source->Play();
  // Two seconds are four lengths of the clip, far past the end of a single pass.
  Frames(120);
  EXPECT_TRUE(source->IsPlaying());
  source->GetSceneObject().SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(backend.Playing().empty());
}

TEST_F(AudioSources, AnUnreadableSoundIsReportedOnceAndPlaysSilent) {
  std::vector<std::string> warnings;
  LogSink previous = Diagnostics::SetSink([&](const LogLine& line) { warnings.push_back(line.message); });
  std::ostringstream out;
  {
    TraceSession session(out);
    source->PlayOneShot(broken);
    source->PlayOneShot(broken);
  }
  // The sink captures a local vector, so it is put back before the ASSERT below can leave the test
  // early.
  Diagnostics::SetSink(std::move(previous));
  EXPECT_TRUE(Lines(out.str()).empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "sound 'broken' plays silent: the file sounds/broken.wav has no \"fmt \" chunk");

  LoadReport report;
  ValidateAssetRoot(assets.Root(), report);
  EXPECT_THAT(report.Format(), HasSubstr("assets/sounds/broken.wav: the file has no \"fmt \" chunk; the sound would "
                                         "play silent"));
}

TEST_F(AudioSources, ScenesReferToSoundsByName) {
  assets.Write("scenes/Game.json", R"({"objects": [{"id": "speaker", "components": [
    {"type": "AudioSource", "clip": "sound:ui/click", "volume": 0.5}]}]})");
  assets.Write("scenes/Bad.json", R"({"objects": [{"id": "speaker", "components": [
    {"type": "AudioSource", "clip": "sound:miss"}, {"type": "AudioSource", "clip": "@hit"}]}]})");
  ObjectTree tree;
  LoadReport report;
  ASSERT_TRUE(database.ReadScene("Game", tree, report)) << report.Format();
  auto* loaded = tree.roots.front()->GetComponent<AudioSource>();
  // The same pointer, not just an equal clip: the scene shares the one the database loaded.
  EXPECT_EQ(loaded->clip.Get(), click.Get());
  EXPECT_FALSE(database.ReadScene("Bad", tree, report));
  // Both faults are listed, so reading goes on after the first. "@hit" is looked up among the data
  // assets, which is why the sound called "hit" does not satisfy it.
  EXPECT_EQ(report.Format(),
            "assets/scenes/Bad.json: /objects/0/components/0/clip: no sound named \"miss\" (a file sounds/miss.wav "
            "that loaded)\n"
            "assets/scenes/Bad.json: /objects/0/components/1/clip: no data asset named \"hit\"");
}

}  // namespace
