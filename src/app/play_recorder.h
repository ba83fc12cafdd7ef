#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/disposable.h"
#include "platform/store/save_store.h"

namespace Engine {
class Input;
struct FingerEvent;
}  // namespace Engine

namespace App {

// Writes the fingers as they are delivered, with the game time of the frame they reach, as the
// steps of a headless script, together with the save the game started on: replayed with the
// same seed and screen, the game starts from the same save and gets the same input in the same
// frames.
class InputRecorder {
public:
  InputRecorder(Engine::Input& input, std::vector<Engine::SaveStore::Entry> startingSave);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  std::size_t Steps() const { return _steps; }
  // {"save": {...}, "steps": [...]}, one step a line.
  std::string Script() const;

private:
  void Add(const char* action, const Engine::FingerEvent& e);

  std::vector<Engine::Disposable> _subscriptions;
  std::vector<Engine::SaveStore::Entry> _startingSave;
  std::string _text;
  std::size_t _steps = 0;
};

}  // namespace App
