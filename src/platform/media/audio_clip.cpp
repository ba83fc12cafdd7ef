/*
 * Fills a clip from its WAV file's header and registers the clip type together with the loader for
 * sound assets. LoadSound hands back a clip even when the header fails to read; the failure
 * travels in problem, which Playable tests and the validator turns into an error.
 */
#include "platform/media/audio_clip.h"

#include "platform/assets/asset_kind.h"
#include "platform/assets/type_builder.h"
#include "platform/media/wav_file.h"

namespace Engine {

void AudioClip::ReadFile(const std::filesystem::path& wavFile) {
  path = wavFile;
  WavInfo info;
  std::string why;
  if (!ReadWavHeader(wavFile, info, why)) {
    problem = why;
    duration = 0.0f;
    return;
  }
  // Playable depends on this being empty, so a successful read after a failed one must clear the
  // old reason.
  problem.clear();
  duration = static_cast<float>(info.duration);
  channels = info.channels;
  sampleRate = static_cast<int>(info.sampleRate);
}

namespace {

// A sound that does not read is no load error: the run goes on and the clip plays silent. The
// validator reports it.
std::unique_ptr<DataAsset> LoadSound(const std::filesystem::path& file, const std::string&, const std::string& name,
                                     const ReferenceResolver&, LoadReport&) {
  auto clip = std::make_unique<AudioClip>(name);
  clip->file = name + ".wav";
  clip->ReadFile(file);
  return clip;
}

const TypeRegistration registration([] {
  RegisterKindAsset<AudioClip>("AudioClip")
      .Summary("A WAV file under sounds/, referenced as \"sound:NAME\"; its length is read from the file.")
      .Validate([](const AudioClip& clip, ValidationContext& context) {
        if (!clip.Playable()) context.Error("the file " + clip.problem + "; the sound would play silent");
      });
  RegisterAssetKind({"sound", "sounds", ".wav", "sound", typeid(AudioClip), 0, &LoadSound});
});

}  // namespace
}  // namespace Engine
