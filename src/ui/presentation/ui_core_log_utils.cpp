/*
 * Builds the text that identifies a binder in a log message.
 */
#include "ui/presentation/ui_core_log_utils.h"

#include "engine/scene/scene_object.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

String UICoreLogUtils::BinderDescription(const Ref<SmartBinderBase>& binder,
                                         const std::optional<UIDataKeyRoot>& dataKey) {
    if (!binder) return "Binder is null or destroyed";
    // A key passed in wins even for a binder with several keys, so the log names just that one.
    const bool namesAllKeys = !dataKey && binder->UseMultipleDataKeys;
    std::vector<String> keyTexts;
    for (const auto& key : namesAllKeys ? binder->DataKeyList : std::vector{dataKey.value_or(binder->DataKey)}) {
        // An empty key keeps its place: three keys with the second empty give the form
        // `first|null|third`.
        keyTexts.push_back(key.Empty() ? "null" : key.ToString());
    }
    // Through the reference, `typeid` gives the class of the actual object, not the base class.
    const SmartBinderBase& described = *binder;
    return fmt::format(" Binder: {0}. Key:{1} {2}", TypeName(typeid(described)), Join("|", keyTexts),
                       described.GetSceneObject()->Path());
}

}  // namespace Brask
