/*
 * Registers Image with the type system during static initialization, under the names by which its
 * three fields and two setters are reached. The component itself only holds values; nothing here
 * loads a texture or draws.
 */
#include "platform/ui/image.h"

#include "platform/assets/type_builder.h"

namespace Engine {
namespace {
const TypeRegistration registration([] {
  RegisterComponent<Image>("Image")
      .Summary(
          "A filled rectangle over its element: a texture under assets/textures tinted by color, or the colour "
          "alone. With tapTarget it takes taps and keeps them from what lies below.")
      .Field("texture", &Image::texture)
      .Field("color", &Image::color)
      .Field("tapTarget", &Image::tapTarget)
      .Operation("SetColor", &Image::SetColor)
      .Operation("SetTexture", &Image::SetTexture);
});
}  // namespace
}  // namespace Engine
