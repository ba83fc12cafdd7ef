/*
 * Fixes at compile time which C++ types the signals kit is built for and how each one's classes
 * are named. SignalTypes expands the two lists into one registration call per type and joins the
 * type's Stem to a family word to get the registered name. ChannelPayloads has 20 types;
 * VariableValues has those and five more: animation curve, audio clip, the two colours and
 * SceneInfo. The registration shares are cut by position, so moving or inserting a type can shift
 * others into another share.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/anim/animation_curve.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/media/audio_clip.h"
#include "signals/scene_info.h"

namespace Corvane {

// Carries its types only as template parameters, so an empty instance is passed as a tag and the
// callee deduces the pack: ChannelsOf(TypeList<bool, float>{}) calls Channel<bool>() and then
// Channel<float>().
template <class... T>
struct TypeList {};

// The payload types of the typed channels and listeners, in the order of their class names.
using ChannelPayloads =
    TypeList<bool, std::uint8_t, char16_t, double, float, Engine::Ref<Engine::SceneObject>, std::int32_t, std::int64_t,
             Engine::Ref<Engine::Object>, Engine::Quaternion, std::int8_t, std::int16_t, std::string,
             Engine::Ref<Engine::Transform>, std::uint32_t, std::uint64_t, std::uint16_t, Engine::Vector2,
             Engine::Vector3, Engine::Vector4>;

// The value types of the variables, references and collections.
using VariableValues =
    TypeList<Engine::Ref<Engine::AnimationCurve>, Engine::Ref<Engine::AudioClip>, bool, std::uint8_t, char16_t,
             Engine::Color32, Engine::Color, double, float, Engine::Ref<Engine::SceneObject>, std::int32_t,
             std::int64_t, Engine::Ref<Engine::Object>, Engine::Quaternion, std::int8_t, SceneInfo, std::int16_t,
             std::string, Engine::Ref<Engine::Transform>, std::uint32_t, std::uint64_t, std::uint16_t,
             Engine::Vector2, Engine::Vector3, Engine::Vector4>;

// The first part of every class name of a value type's family: "Int" for IntGameEvent,
// IntGameEventListener, IntVariable, IntReference and IntCollection.
template <class T>
inline constexpr std::string_view Stem = {};
// Specialisations match the exact type, so the key is the Ref that a list holds, not the bare
// class. A type added to a list needs its own line here, or its registered names get no prefix.
template <> inline constexpr std::string_view Stem<Engine::Ref<Engine::AnimationCurve>> = "AnimationCurve";
template <> inline constexpr std::string_view Stem<Engine::Ref<Engine::AudioClip>> = "AudioClip";
template <> inline constexpr std::string_view Stem<bool> = "Bool";
template <> inline constexpr std::string_view Stem<std::uint8_t> = "Byte";
// char16_t is a distinct type in C++, so this does not collide with the uint16_t entry.
template <> inline constexpr std::string_view Stem<char16_t> = "Char";
template <> inline constexpr std::string_view Stem<Engine::Color32> = "Color32";
template <> inline constexpr std::string_view Stem<Engine::Color> = "Color";
template <> inline constexpr std::string_view Stem<double> = "Double";
template <> inline constexpr std::string_view Stem<float> = "Float";
template <> inline constexpr std::string_view Stem<Engine::Ref<Engine::SceneObject>> = "SceneObject";
template <> inline constexpr std::string_view Stem<std::int32_t> = "Int";
template <> inline constexpr std::string_view Stem<std::int64_t> = "Long";
template <> inline constexpr std::string_view Stem<Engine::Ref<Engine::Object>> = "Object";
template <> inline constexpr std::string_view Stem<Engine::Quaternion> = "Quaternion";
template <> inline constexpr std::string_view Stem<std::int8_t> = "SByte";
// Named gives SceneVariable, SceneReference and SceneCollection, while the record itself is
// registered as SceneInfo; ChannelPayloads does not list this type.
template <> inline constexpr std::string_view Stem<SceneInfo> = "Scene";
template <> inline constexpr std::string_view Stem<std::int16_t> = "Short";
template <> inline constexpr std::string_view Stem<std::string> = "String";
template <> inline constexpr std::string_view Stem<Engine::Ref<Engine::Transform>> = "Transform";
template <> inline constexpr std::string_view Stem<std::uint32_t> = "UInt";
template <> inline constexpr std::string_view Stem<std::uint64_t> = "ULong";
template <> inline constexpr std::string_view Stem<std::uint16_t> = "UShort";
template <> inline constexpr std::string_view Stem<Engine::Vector2> = "Vector2";
template <> inline constexpr std::string_view Stem<Engine::Vector3> = "Vector3";
template <> inline constexpr std::string_view Stem<Engine::Vector4> = "Vector4";

// Numbers clamp into an authored range; every other value type does not.
template <class T>
inline constexpr bool IsClampable =
    std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>;

}  // namespace Corvane
