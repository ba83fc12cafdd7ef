// The physics components in the type registry, so scenes and templates author them and response
// lists call them, and the validator's checks of them.
#include <string>

#include "platform/assets/project_settings.h"
#include "platform/assets/type_builder.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace Engine {
namespace {

// The test is written as a negation so that NaN fails too, since any comparison with NaN is false.
// The field name doubles as the error's path: a mass of 0 is reported at "/mass".
void Positive(ValidationContext& context, const char* field, float value) {
  if (!(value > 0.0f)) context.ErrorAt(std::string("/") + field, std::string(field) + " must be more than 0, found " + std::to_string(value));
}

// Like Positive, but lets 0 through; NaN is still refused.
void NotNegative(ValidationContext& context, const char* field, float value) {
  if (!(value >= 0.0f)) context.ErrorAt(std::string("/") + field, std::string(field) + " must be 0 or more, found " + std::to_string(value));
}

// A body under another body would be part of neither: its colliders belong to it, and it does
// not move with its ancestor.
void CheckScene(const Scene& scene, ValidationContext& context) {
  for (const auto& root : scene.RootObjects()) {
    root->VisitTree([&context](SceneObject& object) {
      // Any one of the three components makes the layer matter. An object with none of them may
      // carry a layer outside the range without an error from this check.
      const bool physical = object.GetComponent<Rigidbody>() || object.GetComponent<Collider>() ||
                            object.GetComponent<CharacterController>();
      // A layer is a bit position in a 32-bit mask. For layer 32, Layers::Mask gives 0, so no ray
      // could ever accept a collider there.
      if (physical && (object.Layer() < 0 || object.Layer() >= Layers::Count)) {
        context.ErrorOn(object, "'" + object.Name() + "' is on layer " + std::to_string(object.Layer()) +
                                    "; physics layers are 0 to 31");
      }
      // A root object has nothing above it, so only a body with a parent can be nested.
      if (!object.GetComponent<Rigidbody>() || !object.Parent()) return;
      // The search starts at the parent so that the object's own Rigidbody is not taken for the
      // one above it.
      if (const Rigidbody* above = object.Parent()->GetComponentInParent<Rigidbody>()) {
        context.ErrorOn(object, "'" + object.Name() + "' has a Rigidbody under the Rigidbody of '" +
                                    above->GetSceneObject().Name() +
                                    "'; one body holds every collider below it, so make it one body or move it out");
      }
    });
  }
}

// A constant at namespace scope, so its constructor runs during static initialization with no
// explicit call. It has internal linkage and nothing refers to it by name, so a build that puts
// this code in a static library must make the linker keep it. Collider is registered before the
// shapes that name it as their base.
const TypeRegistration registration([] {
  // The numbers repeat the order of the ForceMode enumerators, which have no explicit values;
  // reordering the enum means changing them here as well.
  RegisterEnum<ForceMode>("ForceMode", {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
  // These are the enum's bits written out in decimal: FreezePositionX is 1 << 1 = 2,
  // FreezePosition is 2 + 4 + 8 = 14, FreezeRotation is 16 + 32 + 64 = 112, and FreezeAll is 14 +
  // 112 = 126. Both lists have to change together.
  RegisterEnum<RigidbodyConstraints>("RigidbodyConstraints", {{"None", 0},
                                                              {"FreezePositionX", 2},
                                                              {"FreezePositionY", 4},
                                                              {"FreezePositionZ", 8},
                                                              {"FreezeRotationX", 16},
                                                              {"FreezeRotationY", 32},
                                                              {"FreezeRotationZ", 64},
                                                              {"FreezePosition", 14},
                                                              {"FreezeRotation", 112},
                                                              {"FreezeAll", 126}});

  RegisterComponent<Rigidbody>("Rigidbody")
      .Summary(
          "A body the physics world moves, or (kinematic) one that follows its transform and pushes others. Its "
          "colliders are those on its object and below it.")
      .Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("constraints", &Rigidbody::constraints)
      .Operation("SetIsKinematic", &Rigidbody::SetIsKinematic)
      .Operation("SetUseGravity", &Rigidbody::SetUseGravity)
      .Operation("SetMass", &Rigidbody::SetMass)
      .Operation("SetVelocity", &Rigidbody::SetVelocity)
      .Operation("SetAngularVelocity", &Rigidbody::SetAngularVelocity)
      .Operation("AddForce", &Rigidbody::AddForce)
      .Operation("AddRelativeForce", &Rigidbody::AddRelativeForce)
      .Operation("AddTorque", &Rigidbody::AddTorque)
      .Operation("AddRelativeTorque", &Rigidbody::AddRelativeTorque)
      .Operation("MovePosition", &Rigidbody::MovePosition)
      .Operation("ClearConstraints", &Rigidbody::ClearConstraints)
      .Validate([](const Rigidbody& body, ValidationContext& context) {
        // Force and Impulse divide by the mass, so 0 is refused. The check does not look at
        // isKinematic, so a kinematic body needs a positive mass too.
        Positive(context, "mass", body.mass);
        NotNegative(context, "drag", body.drag);
        NotNegative(context, "angularDrag", body.angularDrag);
      });

  RegisterRecord<Collision>("Collision")
      .Summary("A contact as one side receives it: the other collider, its body and object, the contact points.");
  RegisterComponent<Collider>("Collider")
      .Summary("Base of the collider shapes: a trigger flag and a centre in the object's own axes.")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Operation("SetTrigger", &Collider::SetTrigger);
  RegisterComponent<BoxCollider>("BoxCollider")
      .Base("Collider")
      .Summary("A box of the given full size, scaled with its object.")
      .Field("size", &BoxCollider::size)
      .Validate([](const BoxCollider& box, ValidationContext& context) {
        // The three edges share one error at the whole field: a size of (1, 0, 1) is reported
        // once, at "/size". Negative and NaN edges fail as well.
        if (!(box.size.x > 0.0f && box.size.y > 0.0f && box.size.z > 0.0f)) {
          context.ErrorAt("/size", "every edge of a box must be more than 0");
        }
      });
  RegisterComponent<SphereCollider>("SphereCollider")
      .Base("Collider")
      .Summary("A sphere; scaled by its object's largest scale.")
      .Field("radius", &SphereCollider::radius)
      .Validate([](const SphereCollider& sphere, ValidationContext& context) { Positive(context, "radius", sphere.radius); });
  RegisterComponent<CapsuleCollider>("CapsuleCollider")
      .Base("Collider")
      .Summary("A capsule along one of its object's axes (direction 0 = x, 1 = y, 2 = z); height is end to end.")
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction)
      .Validate([](const CapsuleCollider& capsule, ValidationContext& context) {
        Positive(context, "radius", capsule.radius);
        Positive(context, "height", capsule.height);
        // The direction is an axis index, so it is held to 0, 1 or 2; a value of 3 is reported
        // together with the number found.
        if (capsule.direction < 0 || capsule.direction > 2) {
          context.ErrorAt("/direction", "direction is 0 (x), 1 (y) or 2 (z), found " + std::to_string(capsule.direction));
        }
      });
  RegisterComponent<ConvexHullCollider>("ConvexHullCollider")
      .Base("Collider")
      .Summary("The convex hull of points in the object's own axes, reduced to at most 64 points.")
      .Field("points", &ConvexHullCollider::points)
      .Validate([](const ConvexHullCollider& hull, ValidationContext& context) {
        // Four points are the fewest that can enclose a volume. The test looks at the count alone.
        if (hull.points.size() < 4) {
          context.ErrorAt("/points", "a hull needs at least 4 points, found " + std::to_string(hull.points.size()));
        }
      });

  // There is no validation step here because an empty connectedBody is a legal choice: it fixes
  // the body to the world.
  RegisterComponent<FixedJoint>("FixedJoint")
      .Summary("Holds the Rigidbody on its object to connectedBody, or to the world when that is empty.")
      .Field("connectedBody", &FixedJoint::connectedBody);

  RegisterComponent<CharacterController>("CharacterController")
      .Summary("An upright capsule mover: Move slides along colliders, climbs steps and keeps off steep slopes.")
      .Field("radius", &CharacterController::radius)
      .Field("height", &CharacterController::height)
      .Field("center", &CharacterController::center)
      .Field("slopeLimit", &CharacterController::slopeLimit)
      .Field("stepOffset", &CharacterController::stepOffset)
      .Field("skinWidth", &CharacterController::skinWidth)
      .Operation("Move", &CharacterController::Move)
      .Validate([](const CharacterController& controller, ValidationContext& context) {
        Positive(context, "radius", controller.radius);
        Positive(context, "height", controller.height);
        // Zero is allowed for both: a stepOffset of 0 turns stepping off, and a skinWidth of 0
        // lets the capsule move right up to what it meets. MoveCharacter raises negative values to
        // 0 by itself, so these checks serve to tell the author.
        NotNegative(context, "stepOffset", controller.stepOffset);
        NotNegative(context, "skinWidth", controller.skinWidth);
        // At 0 only level ground counts as walkable; at 90 even a vertical face does.
        // MoveCharacter clamps to the same range before it takes the cosine.
        if (!(controller.slopeLimit >= 0.0f && controller.slopeLimit <= 90.0f)) {
          context.ErrorAt("/slopeLimit", "slopeLimit is in degrees from 0 to 90");
        }
      });

  // Nesting and layers depend on the object and its ancestors, not on one component's fields, so
  // they are checked over the whole scene instead of in a Validate step.
  TypeRegistry::Instance().AddSceneCheck(&CheckScene);
  // The Runtime argument goes unused: ApplyProjectSettings finds the world through the current
  // runtime, so that is where the ignored pairs land.
  AddProjectSettingsApplier([](const ProjectSettings& settings, Runtime&) { Physics::ApplyProjectSettings(settings); });
});

}  // namespace
}  // namespace Engine
