/*
 * Plays one restartable main sound and a set of overlapping one-shots for a scene object, through
 * whichever audio backend is current. Both paths build their request in StartVoice and keep the
 * returned voice id, where 0 stands for nothing playing. Later changes of volume or mute are
 * pushed to those ids by Apply, and Stop ends them all, also on disabling and destruction.
 */
#include "platform/media/audio_source.h"

#include <algorithm>
#include <set>

#include "platform/assets/type_builder.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Engine {
namespace {

// A clip that cannot be played is reported once per run of the process, then plays silent.
void ReportUnplayable(const AudioClip& sound) {
  // The set lives as long as the process and is keyed by name and path, so two clips sharing a
  // name but not a file are each reported.
  static std::set<std::string> reported;
  if (reported.insert(sound.Name() + "\n" + sound.path.string()).second) {
    Diagnostics::Warning("sound '" + sound.Name() + "' plays silent: the file sounds/" + sound.file + " " +
                         sound.problem);
  }
}

}  // namespace

AudioSource::~AudioSource() { Stop(); }

void AudioSource::Awake() {
  // Room for the one-shots that overlap in a busy moment, so playing one allocates nothing.
  _oneShots.reserve(32);
}

// The product is clamped as well, so a large scale cannot exceed full volume: 0.5 with a scale of
// 3 gives 1, not 1.5.
float AudioSource::Volume(float scale) const { return std::clamp(volume * scale, 0.0f, 1.0f); }

// Returns 0 for an unplayable clip without asking the backend. The source name stays empty when
// the component is not attached to an object.
AudioVoice AudioSource::StartVoice(const AudioClip& sound, float scale, bool looping, bool oneShot) {
  if (!sound.Playable()) {
    ReportUnplayable(sound);
    return 0;
  }
  AudioPlayRequest request;
  request.clip = &sound;
  if (IsAttached()) request.source = GetSceneObject().Name();
  request.volume = Volume(scale);
  request.muted = mute;
  request.loop = looping;
  request.oneShot = oneShot;
  return CurrentAudioBackend().Start(request);
}

void AudioSource::Play() {
  AudioBackend& backend = CurrentAudioBackend();
  if (_main) backend.Stop(_main);
  // Cleared before the clip is looked up, so a missing clip or a failed start leaves no stale id
  // behind. The loop flag is read here, so SetLoop takes effect at the next Play.
  _main = 0;
  if (const AudioClip* sound = clip.Get()) _main = StartVoice(*sound, 1.0f, loop, false);
}

void AudioSource::PlayOneShot(const Ref<AudioClip>& oneShot) { PlayOneShotScaled(oneShot, 1.0f); }

void AudioSource::PlayOneShotScaled(const Ref<AudioClip>& oneShot, float volumeScale) {
  const AudioClip* sound = oneShot.Get();
  if (!sound) return;
  AudioBackend& backend = CurrentAudioBackend();
  // One-shots that have ended are forgotten here, when the next one is played, which keeps the
  // list from growing with every sound.
  std::erase_if(_oneShots, [&backend](const OneShot& shot) { return !backend.IsPlaying(shot.voice); });
  // A start that returned 0 is not stored. The scale is kept with the voice so that Apply can work
  // out its volume again.
  if (const AudioVoice voice = StartVoice(*sound, volumeScale, false, true)) _oneShots.push_back({voice, volumeScale});
}

void AudioSource::Stop() {
  AudioBackend& backend = CurrentAudioBackend();
  if (_main) backend.Stop(_main);
  _main = 0;
  for (const OneShot& shot : _oneShots) backend.Stop(shot.voice);
  _oneShots.clear();
}

void AudioSource::SetMute(bool muted) {
  mute = muted;
  Apply();
}

void AudioSource::SetVolume(float value) {
  volume = std::clamp(value, 0.0f, 1.0f);
  Apply();
}

void AudioSource::Apply() {
  AudioBackend& backend = CurrentAudioBackend();
  if (_main) backend.SetVolume(_main, Volume(1.0f), mute);
  // Recomputed from the source's volume and the shot's own scale: a shot at scale 0.4 plays at 0.2
  // under volume 0.5, and at 0.4 once the volume is set to 1.
  for (const OneShot& shot : _oneShots) backend.SetVolume(shot.voice, Volume(shot.scale), mute);
}

bool AudioSource::IsPlaying() const { return _main && CurrentAudioBackend().IsPlaying(_main); }

// Enabling again does not resume the sounds; a new Play is needed.
void AudioSource::OnDisable() { Stop(); }

namespace {

const TypeRegistration registration([] {
  RegisterComponent<AudioSource>("AudioSource")
      .Summary(
          "Plays sounds: its clip with Play, overlapping one-shots with PlayOneShot; mute and volume apply at once "
          "to all of them.")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("mute", &AudioSource::mute)
      .Field("loop", &AudioSource::loop)
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop)
      .Operation("PlayOneShot", &AudioSource::PlayOneShot)
      .Operation("PlayOneShot", &AudioSource::PlayOneShotScaled)
      .Operation("SetMute", &AudioSource::SetMute)
      .Operation("SetVolume", &AudioSource::SetVolume)
      .Operation("SetLoop", &AudioSource::SetLoop)
      .Validate([](const AudioSource& source, ValidationContext& context) {
        // Written as a negated range test so that NaN, which fails every comparison, is reported
        // too.
        if (!(source.volume >= 0.0f && source.volume <= 1.0f)) {
          context.ErrorAt("/volume", "expected a volume from 0 to 1, found " + std::to_string(source.volume));
        }
      });
});

}  // namespace
}  // namespace Engine
