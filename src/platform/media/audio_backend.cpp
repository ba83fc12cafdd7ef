/*
 * Chooses the backend that sounds play on, and supplies a silent one that keeps voices as timed
 * records. A scope object swaps a process-wide pointer and later puts the old one back; with none
 * installed, a headless backend built on first use answers. There, Start works out when a voice
 * will end and later queries compare that with the clock, so nothing has to tick. Ended records
 * stay listed until the next Start sweeps them out or Stop removes them, and their strings go to a
 * spare pool.
 */
#include "platform/media/audio_backend.h"

#include <algorithm>
#include <limits>

#include "platform/core/runtime.h"
#include "platform/media/audio_clip.h"
#include "platform/trace/trace.h"

namespace Engine {
namespace {

AudioBackend* g_installed = nullptr;

// Without a runtime the time stays 0, so a voice with a positive length does not run out by
// itself.
double Now() { return Runtime::Exists() ? Runtime::Current().GetClock().unscaledTime : 0.0; }

}  // namespace

AudioBackend& CurrentAudioBackend() {
  static HeadlessAudioBackend headless;
  return g_installed ? *g_installed : headless;
}

// Nested scopes must end in reverse order, since each restores the pointer it saw when it began.
AudioBackendScope::AudioBackendScope(AudioBackend& backend) : _previous(g_installed) { g_installed = &backend; }

AudioBackendScope::~AudioBackendScope() { g_installed = _previous; }

HeadlessAudioBackend::HeadlessAudioBackend() {
  constexpr std::size_t kVoices = 32;
  constexpr std::size_t kNameRoom = 48;
  _voices.reserve(kVoices);
  // Resizing rather than reserving makes real spare voices, whose strings can be given their room
  // now.
  _spares.resize(kVoices);
  for (Voice& spare : _spares) {
    spare.clip.reserve(kNameRoom);
    spare.source.reserve(kNameRoom);
  }
}

AudioVoice HeadlessAudioBackend::Start(const AudioPlayRequest& request) {
  const double now = Now();
  for (auto it = _voices.begin(); it != _voices.end();) {
    // A 0.5 s clip started at 2.0 ends at 2.5: a Start at 2.5 sweeps it, and IsPlaying is already
    // false at that moment. A loop's infinite end is never reached.
    if (it->end <= now) {
      SetAside(std::move(*it));
      it = _voices.erase(it);
    } else {
      ++it;
    }
  }
  // A voice set aside lends its strings' room, so the clip's and source's names cost no allocation
  // (a short string's own room is 10 characters on a 32-bit target).
  Voice voice;
  if (!_spares.empty()) {
    voice = std::move(_spares.back());
    _spares.pop_back();
  }
  voice.id = _next++;
  // The id counter skips 0 when it wraps, because 0 means no voice.
  if (_next == 0) _next = 1;
  voice.clip.assign(request.clip->Name());
  voice.source.assign(request.source);
  voice.end = request.loop ? std::numeric_limits<double>::infinity() : now + request.clip->duration;
  voice.volume = request.volume;
  voice.muted = request.muted;
  Trace::Write("sound.play", {{"source", request.source},
                              {"clip", request.clip->Name()},
                              {"muted", request.muted},
                              {"volume", request.volume},
                              {"oneShot", request.oneShot}});
  _voices.push_back(std::move(voice));
  return _voices.back().id;
}

void HeadlessAudioBackend::SetVolume(AudioVoice voice, float volume, bool muted) {
  if (Voice* found = Find(voice)) {
    found->volume = volume;
    found->muted = muted;
  }
}

void HeadlessAudioBackend::Stop(AudioVoice voice) {
  Voice* found = Find(voice);
  if (!found) return;
  if (found->end > Now()) Trace::Write("sound.stop", {{"source", found->source}, {"clip", found->clip}});
  SetAside(std::move(*found));
  // SetAside moved the contents out but left the element in place, so the pointer still gives the
  // index to erase.
  _voices.erase(_voices.begin() + (found - _voices.data()));
}

void HeadlessAudioBackend::SetAside(Voice&& voice) {
  // Filling only up to the capacity keeps this from reallocating; a voice beyond it is simply
  // dropped.
  if (_spares.size() < _spares.capacity()) _spares.push_back(std::move(voice));
}

bool HeadlessAudioBackend::IsPlaying(AudioVoice voice) const {
  const Voice* found = Find(voice);
  return found && found->end > Now();
}

std::vector<HeadlessAudioBackend::Voice> HeadlessAudioBackend::Playing() const {
  std::vector<Voice> playing;
  const double now = Now();
  for (const Voice& voice : _voices) {
    if (voice.end > now) playing.push_back(voice);
  }
  return playing;
}

HeadlessAudioBackend::Voice* HeadlessAudioBackend::Find(AudioVoice voice) {
  auto it = std::find_if(_voices.begin(), _voices.end(), [voice](const Voice& v) { return v.id == voice; });
  return it == _voices.end() ? nullptr : &*it;
}

const HeadlessAudioBackend::Voice* HeadlessAudioBackend::Find(AudioVoice voice) const {
  auto it = std::find_if(_voices.begin(), _voices.end(), [voice](const Voice& v) { return v.id == voice; });
  return it == _voices.end() ? nullptr : &*it;
}

}  // namespace Engine
