#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClip;

// A sound playing on a backend; 0 is none.
using AudioVoice = std::uint32_t;

struct AudioPlayRequest {
  const AudioClip* clip = nullptr;  // playable
  std::string_view source;          // the name of the source's object, for traces
  float volume = 1.0f;              // 0..1, before muting
  bool muted = false;               // a muted voice plays on, silently
  bool loop = false;
  bool oneShot = false;  // overlapping the source's other sounds
};

// Where audio sources play their sounds. The desktop backend mixes them on the sound device (one
// channel per voice, the clip's samples loaded on first use from AudioClip::path); the headless
// one only records them. Main thread only.
class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // Starts a voice; 0 when it could not (no free channel, a file the device cannot decode).
  virtual AudioVoice Start(const AudioPlayRequest& request) = 0;
  // Volume and mute of a playing voice change at once; the voice keeps its place in the sound.
  virtual void SetVolume(AudioVoice voice, float volume, bool muted) = 0;
  virtual void Stop(AudioVoice voice) = 0;
  // False once a voice has ended (a clip that does not loop ran out) or was stopped.
  virtual bool IsPlaying(AudioVoice voice) const = 0;
};

// The backend sources play on: the one installed last by a live AudioBackendScope, else the
// process's headless backend.
AudioBackend& CurrentAudioBackend();

// Installs a backend for its lifetime; the one before comes back when it ends.
class AudioBackendScope {
public:
  explicit AudioBackendScope(AudioBackend& backend);
  ~AudioBackendScope();
  AudioBackendScope(const AudioBackendScope&) = delete;
  AudioBackendScope& operator=(const AudioBackendScope&) = delete;

private:
  AudioBackend* _previous;
};

// Plays nothing aloud: writes a "sound.play" trace line for every start ({source, clip, muted,
// volume, oneShot}) and "sound.stop" ({source, clip}) when a playing voice is stopped, and keeps
// each voice playing for its clip's length of real time (the runtime's unscaled clock), or until
// stopped when it loops.
class HeadlessAudioBackend final : public AudioBackend {
public:
  // Room for the voices a busy moment plays at once, so starting one in play allocates nothing.
  HeadlessAudioBackend();
  AudioVoice Start(const AudioPlayRequest& request) override;
  void SetVolume(AudioVoice voice, float volume, bool muted) override;
  void Stop(AudioVoice voice) override;
  bool IsPlaying(AudioVoice voice) const override;

  struct Voice {
    AudioVoice id = 0;
    std::string clip;
    std::string source;
    double end = 0.0;  // real seconds; infinite for a loop
    float volume = 1.0f;
    bool muted = false;
  };
  // The voices still playing.
  std::vector<Voice> Playing() const;

private:
  Voice* Find(AudioVoice voice);
  const Voice* Find(AudioVoice voice) const;

  // Keeps an ended or stopped voice's strings for a later one, while there is room.
  void SetAside(Voice&& voice);

  std::vector<Voice> _voices;
  std::vector<Voice> _spares;  // ended voices, their strings' room kept
  AudioVoice _next = 1;
};

}  // namespace Engine
