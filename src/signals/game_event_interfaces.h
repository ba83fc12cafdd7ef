#pragma once

namespace Corvane {

// Receives raises of a channel's payload-less side (<>) or its typed side (<T>).
template <class T = void>
class IGameEventListener;

template <>
class IGameEventListener<void> {
public:
  virtual ~IGameEventListener() = default;
  virtual void OnEventRaised() = 0;
};

template <class T>
class IGameEventListener {
public:
  virtual ~IGameEventListener() = default;
  virtual void OnEventRaised(const T& value) = 0;
};

// A channel that listener objects register with: payload-less (<>) or typed (<T>).
template <class T = void>
class IGameEvent;

template <>
class IGameEvent<void> {
public:
  virtual ~IGameEvent() = default;
  virtual void Raise() = 0;
  virtual void AddListener(IGameEventListener<>& listener) = 0;
  virtual void RemoveListener(IGameEventListener<>& listener) = 0;
  virtual void RemoveAll() = 0;
};

template <class T>
class IGameEvent {
public:
  virtual ~IGameEvent() = default;
  virtual void Raise(T value) = 0;
  virtual void AddListener(IGameEventListener<T>& listener) = 0;
  virtual void RemoveListener(IGameEventListener<T>& listener) = 0;
  virtual void RemoveAll() = 0;
};

}  // namespace Corvane
