#pragma once

#include "core/numbers.h"
#include "core/value.h"

namespace Brask {

class GarbageFreeString;

namespace Engine {
class TextWidget;
}

/// Helpers for screen models and their widgets.
namespace UiUtils {

/// 0 for a number that its table left out.
template <class Number>
constexpr Number DefaultValue(Number value) {
    return IsSet(value) ? value : 0;
}

/// Reads an action's parameter: an int, a float (truncated), a long (clamped) or decimal text. Anything else gives 0.
int ConvertToInt(const Value& value);
void SetGarbageFreeString(Engine::TextWidget& widget, const GarbageFreeString& text);

}  // namespace UiUtils

}  // namespace Brask
