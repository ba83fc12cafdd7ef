// Registers the knife and the slicer base, so scene and template files can author them.
#include "platform/assets/type_builder.h"
#include "platform/slicing/knife.h"
#include "platform/slicing/slicer.h"

namespace Engine {
namespace {

const TypeRegistration registration([] {
  RegisterComponent<Knife>("Knife")
      .Summary("A blade that cuts sliceable objects: its world position, its edge along bladeAxis, and a pass id "
               "that is new each time it is enabled or NewPass is called.")
      .Field("bladeAxis", &Knife::bladeAxis)
      .Operation("NewPass", &Knife::NewPass);
  RegisterComponent<Slicer>("Slicer")
      .Summary("Lets its object be cut along a plane into two pieces; a cut asked for in one frame is applied in "
               "the next. The base of the game's slicer components.")
      .Field("capMaterial", &Slicer::capMaterial)
      .Operation("SliceAlong", &Slicer::SliceAlong);
});

}  // namespace
}  // namespace Engine
