// The committed sounds under assets/sounds, held against what tools/make_sounds writes today and
// read back through the engine's WAV reader.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "platform/media/wav_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCommitted = fs::path(CARDDUEL_SOURCE_DIR) / "assets" / "sounds";

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> WavFiles(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".wav") names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

int RunMakeSounds(const fs::path& output) {
  const std::string command = "'" CARDDUEL_MAKE_SOUNDS "' '" + output.string() + "' > /dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Changing the program without running it again leaves the committed files stale.
TEST(CommittedSounds, AreWhatTheProgramWrites) {
  TestSupport::TempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  ASSERT_EQ(RunMakeSounds(temp.Path()), 0);
  const std::set<std::string> written = WavFiles(temp.Path());
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(WavFiles(kCommitted), written)
      << "assets/sounds holds other sounds than make_sounds writes: run it again on assets/sounds";
  for (const std::string& name : written) {
    EXPECT_TRUE(ReadBytes(kCommitted / name) == ReadBytes(temp.Path() / name))
        << "assets/sounds/" << name << " is not what make_sounds writes: run it again on assets/sounds";
  }
}

TEST(CommittedSounds, ProgramRefusesAFolderItCannotMake) {
  TestSupport::TempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  const fs::path blocker = temp.Path() / "file";
  std::ofstream(blocker) << "not a folder";
  EXPECT_EQ(RunMakeSounds(blocker), 1);
  EXPECT_EQ(ReadBytes(blocker), "not a folder");
}

// The names the game refers to ("sound:card_whoosh" ...), each 16-bit mono at 44.1 kHz and as long
// as it should play; no sample reaches above -1 dBFS, and each starts and ends at silence.
TEST(CommittedSounds, ReadAsTheGameExpects) {
  const struct {
    const char* name;
    double seconds;
  } cases[] = {{"card_whoosh", 0.25}, {"blade_cut", 0.15}, {"base_thud", 0.2}, {"splash", 0.4},
               {"coin", 0.3},         {"win", 1.2},        {"lose", 1.2}};
  constexpr int kCeiling = 29204;  // 32767 at -1 dBFS
  constexpr int kSilence = 64;     // about -54 dBFS: no audible step where a sound starts or stops
  for (const auto& sound : cases) {
    SCOPED_TRACE(sound.name);
    const fs::path file = kCommitted / (std::string(sound.name) + ".wav");
    Engine::WavInfo info;
    std::string problem;
    ASSERT_TRUE(Engine::ReadWavHeader(file, info, problem)) << problem;
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 44100u);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_NEAR(info.duration, sound.seconds, 0.5 / 44100);

    // The program writes a 44-byte header, so the samples follow it.
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.size(), 44 + 2 * std::size_t{info.frames});
    int peak = 0;
    int first = 0;
    int last = 0;
    for (std::uint32_t i = 0; i < info.frames; ++i) {
      const auto low = static_cast<unsigned char>(bytes[44 + 2 * i]);
      const auto high = static_cast<unsigned char>(bytes[45 + 2 * i]);
      const int sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
      peak = std::max(peak, std::abs(sample));
      if (i == 0) first = sample;
      last = sample;
    }
    EXPECT_LE(peak, kCeiling);
    EXPECT_GT(peak, kCeiling / 4) << "nearly silent";
    EXPECT_LE(std::abs(first), kSilence);
    EXPECT_LE(std::abs(last), kSilence);
  }
}

}  // namespace
