#pragma once

#include "core/object.h"
#include "foundation/binding/ui_data_key.h"

namespace Brask {

class SmartBinderBase;

namespace UICoreLogUtils {

/// A binder's class, key and place in the scene, for a log. Without `dataKey` it names the binder's own keys.
String BinderDescription(const Ref<SmartBinderBase>& binder, const std::optional<UIDataKeyRoot>& dataKey = {});

}  // namespace UICoreLogUtils
}  // namespace Brask
