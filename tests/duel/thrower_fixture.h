/*
 * Builds a small duel scene in code, so that tests of card throws need no level file. The
 * constructor wires what the sides share, which is the trace session, the camera, the card pool
 * and the game manager's channels, and a test then adds characters and sliceable parts through the
 * helpers. Results come back as text: whatever traces a throw writes into one string stream, and
 * the reader picks the throw lines out of it. The hand lookup depends on the child that the side
 * helper attaches, so the two belong together.
 */
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "duel/card.h"
#include "duel/card_spawner.h"
#include "duel/character.h"
#include "duel/character_animation_handler.h"
#include "duel/game_configs.h"
#include "duel/knife_sliceable_async.h"
#include "platform/anim/animator.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/media/camera.h"
#include "platform/physics/rigidbody.h"
#include "platform/trace/trace.h"
#include "services/pooling_system.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"

namespace ThrowerTest {

// A duel stage without a level file: a camera at the origin looking along +z, a pool of cards,
// the session's channels, and helpers to add a side (character, animator, spawner) and target
// parts. Card throws are read from the card.throw trace lines.
class Stage : public TestSupport::RuntimeTest {
protected:
  Stage() : cardTemplate(std::make_unique<Engine::SceneObject>("Card")) {
    trace = std::make_unique<Engine::TraceSession>(traceOut);
    Engine::SceneObject& view = scene.CreateObject("Camera");
    view.SetTag(Engine::Camera::MainCameraTag);
    camera = &view.AddComponent<Engine::Camera>();

    Engine::SceneObject& root = cardTemplate.Root();
    auto& body = root.AddComponent<Engine::Rigidbody>();
    // Kinematic and without gravity, a card does not start to fall by itself.
    body.isKinematic = true;
    body.useGravity = false;
    root.AddComponent<Card>().rigidbody = &body;
    Engine::SceneObject& poolObject = scene.CreateObject("Pool");
    // The object stays inactive until the pool has its item list, so the component is configured
    // by the time it is activated.
    poolObject.SetActive(false);
    pool = &poolObject.AddComponent<GameAssets::Scripts::PoolingSystem>();
    pool->poolingItems.push_back({&cardTemplate, 2});
    poolObject.SetActive(true);

    // levelLoaded is not connected here; a test that needs that channel wires it itself.
    manager.onGameStarted = &started;
    manager.onGameWon = &won;
    manager.onGameLost = &lost;
    manager.onGameEnded = &ended;
  }

  // A character with its animator, handler and card spawner; the hand is a child 1 unit up.
  Character& MakeSide(CharacterType type, const Engine::Vector3& position) {
    // The hand takes its name from this one, giving "OpponentHand" or "PlayerHand". Two sides of
    // the same type share both names.
    Engine::SceneObject& object = scene.CreateObject(type == CharacterType::AI ? "Opponent" : "Player");
    object.GetTransform().SetPosition(position);
    auto& animator = object.AddComponent<Engine::Animator>();
    auto& handler = object.AddComponent<CharacterAnimationHandler>();
    handler.animator = &animator;
    auto& character = object.AddComponent<Character>();
    character.characterType = type;
    character.animationHandler = &handler;
    character.gameManager = &manager;
    auto& spawner = object.AddComponent<CardSpawner>();
    spawner.cardTemplate = &cardTemplate;
    Engine::SceneObject& handObject = scene.CreateObject(object.Name() + "Hand");
    handObject.GetTransform().SetParent(&object.GetTransform(), false);
    // Set after the parenting, so it is measured from the character: a side at (0, 0, 5) has its
    // hand at (0, 1, 5).
    handObject.GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    return character;
  }

  KnifeSliceableAsync& MakePart(const std::string& name, const Engine::Vector3& position, bool isBase) {
    Engine::SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    auto& part = object.AddComponent<KnifeSliceableAsync>();
    part.isBaseObject = isBase;
    return part;
  }

  // Expects a character from MakeSide, whose first child is the hand. A character without children
  // must not be passed, because front() needs an element.
  static Engine::Transform& HandOf(const Character& character) {
    return character.GetSceneObject().Children().front()->GetTransform();
  }

  // The card.throw lines written so far, each as the text after its time.
  std::vector<std::string> Throws() {
    // Lines may still be buffered, so they are flushed before the stream's text is copied.
    Engine::Trace::Flush();
    std::vector<std::string> lines;
    // Reads the text from its start on each call, so a second call returns the earlier throws
    // again, followed by the new ones.
    std::istringstream in(traceOut.str());
    for (std::string line; std::getline(in, line);) {
      const auto kind = line.find("\"kind\":\"card.throw\"");
      // Cutting at the kind drops the frame and time, so expectations do not depend on when a card
      // was thrown.
      if (kind != std::string::npos) lines.push_back(line.substr(kind));
    }
    return lines;
  }

  Engine::Template cardTemplate;
  Engine::Camera* camera = nullptr;
  GameAssets::Scripts::PoolingSystem* pool = nullptr;
  GameAssets::Scripts::GameConfigs configs{"GameConfigs"};
  Corvane::GameEvent started{"onGameStarted"}, won{"onGameWon"}, lost{"onGameLost"}, ended{"onGameEnded"};
  Corvane::GameEvent levelLoaded{"onNextLevelLoaded"};
  BraskGame::GameManager manager{"GameManager"};
  std::ostringstream traceOut;
  // Declared after traceOut, so the session is destroyed before the stream it writes to.
  std::unique_ptr<Engine::TraceSession> trace;
};

}  // namespace ThrowerTest
