/*
 * Reads loosely typed values as integers and hands reusable text to widgets.
 */
#include "foundation/util/ui_utils.h"

#include "engine/canvas/text_widget.h"
#include "foundation/util/garbage_free_string.h"

namespace Brask::UiUtils {

int ConvertToInt(const Value& value) {
    switch (value.GetKind()) {
        case Value::Kind::Int:
        case Value::Kind::Long:
        case Value::Kind::ULong:
        case Value::Kind::Float: return ToInt(value.ToInt64());
        // Text that does not parse gives 0, so callers cannot tell it from a real zero.
        case Value::Kind::Text: return TryParseInt(value.As<String>()).value_or(0);
        default: return 0;
    }
}

void SetGarbageFreeString(Engine::TextWidget& widget, const GarbageFreeString& text) {
    widget.SetText(text.View());
}

}  // namespace Brask::UiUtils
