#include "platform/media/audio_clip.h"

#include "platform/assets/type_builder.h"

namespace Engine {
namespace {

const TypeRegistration registration([] {
  RegisterDataAsset<AudioClip>("AudioClip")
      .Summary("A sound file under assets/sounds and its duration in seconds.")
      .Field("file", &AudioClip::file)
      .Field("duration", &AudioClip::duration);
});

}  // namespace
}  // namespace Engine
