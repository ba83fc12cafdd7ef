#include "presentation/spring.h"

#include "platform/assets/type_builder.h"
#include "platform/physics/body_tweens.h"

namespace {

// The fall from wherever the rise ended, then the same rise again; each cycle holds its own rise,
// so a second enabling's cycle never restarts the first's.
void Fall(Engine::Ref<Engine::Rigidbody> body, Engine::Tween rise) {
  Engine::Rigidbody* target = body.Get();
  if (!target) return;
  Engine::MoveBodyY(*target, -Spring::Height, Spring::FallSeconds).SetRelative().OnComplete([rise] { rise.Restart(); });
}

}  // namespace

void Spring::OnEnable() {
  Engine::Rigidbody* body = platform.Get();
  if (!body) return;
  const Engine::Ref<Engine::Rigidbody> bodyRef(*body);
  const Engine::Tween rise = Engine::MoveBodyY(*body, Height, RiseSeconds).SetRelative().SetKeepAlive();
  rise.OnComplete([bodyRef, rise] { Fall(bodyRef, rise); });
  upTween = rise;
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<Spring>("Spring")
      .Summary(
          "Bounces platform (a kinematic body) from the moment it is enabled: up 1.5 in 0.25 seconds, down 1.5 in "
          "1 second, forever; each enabling starts a further cycle.")
      .Field("platform", &Spring::platform)
      .Required();
});

}  // namespace
