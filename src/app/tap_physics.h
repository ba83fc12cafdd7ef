#pragma once

namespace App {

// Lets taps that miss the interface reach colliders: the tap recogniser of the current runtime
// casts its camera rays into the physics world (solid colliders only, triggers ignored).
void ConnectTapsToPhysics();

}  // namespace App
