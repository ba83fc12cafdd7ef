// Animators and sounds in a headless run: a scripted trigger starts a throw whose event plays a
// one-shot, and both show in the trace.
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::ElementsAre;
using TestSupport::TempFolder;

// A WAV file of 16-bit mono at 1000 frames a second, `frames` long.
std::string Wav(std::uint32_t frames) {
  auto put = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  std::string body = "WAVEfmt ";
  put(body, 16, 4);
  put(body, 1, 2);
  put(body, 1, 2);
  put(body, 1000, 4);
  put(body, 2000, 4);
  put(body, 2, 2);
  put(body, 16, 2);
  body += "data";
  put(body, frames * 2, 4);
  body += std::string(frames * 2, '\0');
  std::string file = "RIFF";
  put(file, static_cast<std::uint32_t>(body.size()), 4);
  return file + body;
}

TEST(HeadlessMedia, AScriptedTriggerPlaysTheThrowWhoseEventPlaysASound) {
  TempFolder root;
  root.Write("project.json", R"({"scenes": ["Stage"]})");
  root.Write("sounds/whoosh.wav", Wav(250));
  root.Write("animators/Hero.json", R"({
    "parameters": [{"name": "Throw", "kind": "trigger"}],
    "clips": [{"name": "Idle", "loop": true}, {"name": "Throw", "duration": 0.5,
               "events": [{"time": 0.25, "call": "PlayOneShot", "args": ["sound:whoosh"]}]}],
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Throw", "clip": "Throw"}],
    "transitions": [{"from": "Idle", "to": "Throw", "conditions": [{"parameter": "Throw"}]},
                    {"from": "Throw", "to": "Idle", "hasExitTime": true}]})");
  root.Write("scenes/Stage.json", R"({"objects": [{"id": "hero", "name": "Hero", "components": [
    {"type": "Animator", "controller": "animator:Hero"}, {"type": "AudioSource", "volume": 0.5}]}]})");
  const std::string script = root.File("script.json");
  TempFolder::WriteFile(script, R"([{"at": 0.5, "call": "#hero/Animator.SetTrigger", "args": ["Throw"]}])");

  CommandLine line;
  line.command = "headless";
  line.assetRoot = root.Root();
  line.words = {"--script", script, "--seconds", "1.5"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunHeadlessCommand(line, out, err), 0) << err.str();
  std::vector<std::string> media;
  std::istringstream lines(out.str());
  for (std::string text; std::getline(lines, text);) {
    if (text.find("\"kind\":\"anim.") != std::string::npos || text.find("\"kind\":\"sound.") != std::string::npos) {
      media.push_back(text);
    }
  }
  // Set in frame 30's input phase, the trigger starts the throw in that frame's animator step;
  // the event at 0.25 s of clip time comes 15 frames later.
  EXPECT_THAT(media, ElementsAre(R"({"frame":45,"time":0.750000,"kind":"anim.event","object":"Hero","state":"Throw",)"
                                 R"("call":"PlayOneShot","clipTime":0.25})",
                                 R"({"frame":45,"time":0.750000,"kind":"sound.play","source":"Hero","clip":"whoosh",)"
                                 R"("muted":false,"volume":0.5,"oneShot":true})"));
}

}  // namespace
}  // namespace App
