/*
 * Collects finger events as lines of JSON text while it lives: each of its three subscriptions
 * appends a step to one buffer. Script() wraps that buffer and the starting save into a whole
 * document without changing either, so it can be called more than once.
 */
#include "app/play_recorder.h"

#include <cstdio>

#include "platform/assets/json.h"
#include "platform/core/time.h"
#include "platform/input/input.h"

namespace App {

InputRecorder::InputRecorder(Engine::Input& input, std::vector<Engine::SaveStore::Entry> startingSave)
    : _startingSave(std::move(startingSave)) {
  _subscriptions.push_back(input.fingerDown.Subscribe([this](const Engine::FingerEvent& e) { Add("fingerDown", e); }));
  _subscriptions.push_back(input.fingerMove.Subscribe([this](const Engine::FingerEvent& e) { Add("fingerMove", e); }));
  _subscriptions.push_back(input.fingerUp.Subscribe([this](const Engine::FingerEvent& e) { Add("fingerUp", e); }));
}

InputRecorder::~InputRecorder() {
  // The handlers capture `this`, so they must be gone before the buffer they write to.
  for (Engine::Disposable& subscription : _subscriptions) subscription.Dispose();
}

std::string InputRecorder::Script() const {
  std::string text = "{\"save\": {";
  for (std::size_t i = 0; i < _startingSave.size(); ++i) {
    const auto& [key, value] = _startingSave[i];
    // Dumping the key as JSON quotes and escapes it; the replace handler substitutes invalid
    // UTF-8, where the default one would throw.
    text += (i == 0 ? "" : ", ") + Engine::Json(key).dump(-1, ' ', false, Engine::Json::error_handler_t::replace) +
            ": " + std::to_string(value);
  }
  text += "},\n \"steps\": [\n";
  text += _text;
  text += _text.empty() ? "]}\n" : "\n]}\n";
  return text;
}

void InputRecorder::Add(const char* action, const Engine::FingerEvent& e) {
  // Round-trip precision: the replay must reach the same frame and the same pixel.
  char line[256];
  // The separator goes before each step but the first, so the list never ends in a comma, which
  // JSON does not allow.
  std::snprintf(line, sizeof line, "%s  {\"at\": %.17g, \"%s\": [%.9g, %.9g], \"finger\": %d}",
                _steps == 0 ? "" : ",\n", Engine::Time::GameTime(), action, static_cast<double>(e.position.x),
                static_cast<double>(e.position.y), e.finger);
  _text += line;
  ++_steps;
}

}  // namespace App
