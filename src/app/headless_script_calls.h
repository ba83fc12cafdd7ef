#pragma once

#include <string_view>

#include "app/headless_script.h"
#include "platform/assets/json.h"

namespace Engine {
class ReadContext;
}

namespace App {

// The readers of a script's call and post steps, the two that check the most: what a call names
// and its arguments, and a post's address and headers. The rest of a step is headless_script's.

// {"call": "TARGET.Operation", "args": [...]}: the target found as far as it can be before the
// run, the operation and its arguments checked and bound.
void ReadCall(const Engine::Json& step, Engine::ReadContext& context, const ScriptChecks& checks, ScriptStep& out);

// {"post": {"url": "https://...", "body": "text", "headers": {"Name": "value"}}}.
void ReadPost(const Engine::Json& step, Engine::ReadContext& context, ScriptStep& out);

// Letters, digits, "_" and "-": what an object id may be.
bool IsObjectId(std::string_view text);

}  // namespace App
