#pragma once

#include <memory>

#include "platform/assets/json.h"
#include "platform/assets/read_context.h"
#include "platform/mesh/mesh.h"

namespace Engine {

// Builds the mesh an authored description names, so scene and template files need no model
// files:
//   {"primitive": "box", "size": [1, 2, 1]}
//   {"primitive": "cylinder", "radius": 0.5, "height": 2, "segments": 24, "rings": 1}
//   {"primitive": "sphere", "radius": 0.5, "segments": 24, "rings": 16}
//   {"primitive": "capsule", "radius": 0.5, "height": 2, "segments": 24, "rings": 8}
//   {"primitive": "plane", "width": 10, "depth": 10, "subdivisions": 1}
//   {"primitive": "card", "width": 0.63, "length": 0.88, "thickness": 0.02, "cornerRadius": 0.05,
//    "cornerSegments": 4}
//   {"primitive": "lathe", "profile": [[0.4, -1], [0.45, 0.2], [0.12, 0.6], [0.12, 1]],
//    "segments": 24, "closed": false, "creaseDegrees": 40}
// Left-out settings take the values shown. Equal descriptions share one mesh. None, after
// reporting every problem at its JSON pointer, when the description does not fit.
std::shared_ptr<const Mesh> MeshFromDescription(const Json& description, ReadContext& context);

}  // namespace Engine
