#pragma once

#include <string>

#include "platform/core/component.h"

namespace Toolkit {

// Puts a text into an interface label: any component whose registered type has an operation
// SetText taking one string. True when there was one. This is the one place that knows how a
// label takes its text, so the raisers need not know the label types.
bool SetLabelText(Engine::Component& label, const std::string& text);
// Whether SetLabelText can put a text into a component of this kind, for authoring checks.
bool TakesLabelText(const Engine::Component& label);

}  // namespace Toolkit
