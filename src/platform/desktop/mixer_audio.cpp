#include "platform/desktop/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/media/audio_clip.h"

namespace Engine {

struct MixerAudioBackend::Chunk {
  Mix_Chunk* chunk = nullptr;
  ~Chunk() {
    if (chunk != nullptr) Mix_FreeChunk(chunk);
  }
};

namespace {

int ToMixer(float volume, bool muted) {
  if (muted) return 0;
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

#ifdef __EMSCRIPTEN__
// A browser has no ALSA: its audio is the page's.
class QuietAlsa {
public:
  QuietAlsa() {}  // user-provided, so an unused one is not warned of
};
#else
// ALSA writes each failed try of a missing sound device to standard error itself, a screenful
// before SDL gives up. The reason SDL gives is all the player needs, so while the device opens
// ALSA's own error lines go nowhere. ALSA is looked up, not linked: a machine may lack it.
class QuietAlsa {
public:
  QuietAlsa() {
    _library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (_library == nullptr) return;
    _setHandler = reinterpret_cast<SetHandler>(dlsym(_library, "snd_lib_error_set_handler"));
    if (_setHandler != nullptr) _setHandler(&Ignore);
  }
  ~QuietAlsa() {
    if (_setHandler != nullptr) _setHandler(nullptr);
    if (_library != nullptr) dlclose(_library);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void Ignore(const char*, int, const char*, int, const char*, ...) {}

  void* _library = nullptr;
  SetHandler _setHandler = nullptr;
};
#endif

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
  const QuietAlsa quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(Channels);
  return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
}

MixerAudioBackend::~MixerAudioBackend() {
  // Order matters: channels stop before the chunks they read are freed, and chunks are freed
  // before the mixer closes.
  Mix_HaltChannel(-1);
  _chunks.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudioBackend::ChannelOf(AudioVoice voice) const {
  // Zero marks an unused channel in the table, so searching for it would find a channel no voice
  // holds.
  if (voice == 0) return -1;
  const auto found = std::find(_channelVoice.begin(), _channelVoice.end(), voice);
  return found == _channelVoice.end() ? -1 : static_cast<int>(found - _channelVoice.begin());
}

AudioVoice MixerAudioBackend::Start(const AudioPlayRequest& request) {
  const AudioVoice voice = _voices.Start(request);
  if (voice == 0 || request.clip == nullptr) return voice;
  const Chunk& chunk = ChunkOf(*request.clip);
  if (chunk.chunk == nullptr) return voice;  // the game goes on as if it played
  const int channel = Mix_PlayChannel(-1, chunk.chunk, request.loop ? -1 : 0);
  if (channel < 0 || channel >= Channels) return voice;  // every channel busy: heard no more
  _channelVoice[static_cast<std::size_t>(channel)] = voice;
  Mix_Volume(channel, ToMixer(request.volume, request.muted));
  return voice;
}

const MixerAudioBackend::Chunk& MixerAudioBackend::ChunkOf(const AudioClip& clip) {
  // Looked up by the path's own text, so a sound played again allocates nothing.
  const std::string& file = clip.path.native();
  auto found = _chunks.find(file);
  if (found == _chunks.end()) found = _chunks.emplace(file, nullptr).first;
  auto& chunk = found->second;
  if (!chunk) {
    chunk = std::make_unique<Chunk>();
    chunk->chunk = Mix_LoadWAV(file.c_str());
    if (chunk->chunk == nullptr) {
      Diagnostics::Warning("sound \"" + clip.Name() + "\" cannot be played (" + Mix_GetError() + "); it stays silent");
    }
  }
  return *chunk;
}

void MixerAudioBackend::Preload(const AudioClip& clip) {
  if (clip.Playable()) ChunkOf(clip);
}

void MixerAudioBackend::SetVolume(AudioVoice voice, float volume, bool muted) {
  _voices.SetVolume(voice, volume, muted);
  if (const int channel = ChannelOf(voice); channel >= 0) Mix_Volume(channel, ToMixer(volume, muted));
}

void MixerAudioBackend::Stop(AudioVoice voice) {
  _voices.Stop(voice);
  if (const int channel = ChannelOf(voice); channel >= 0) {
    Mix_HaltChannel(channel);
    // Keeps later volume calls for the stopped voice away from this channel.
    _channelVoice[static_cast<std::size_t>(channel)] = 0;
  }
}

bool MixerAudioBackend::IsPlaying(AudioVoice voice) const { return _voices.IsPlaying(voice); }

int MixerAudioBackend::MixerVolume(AudioVoice voice) const {
  const int channel = ChannelOf(voice);
  // A volume of -1 makes the mixer report the current value without changing it.
  return channel < 0 ? -1 : Mix_Volume(channel, -1);
}

}  // namespace Engine
