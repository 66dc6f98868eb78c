/*
 * Turns a key and its bound parameters into finished text. Each parameter is looked up as a model
 * below the root and replaced by that model's text, localized if the model asks for it; the
 * results then fill the key's text in their given order.
 */
#include "ui/binding/localized_ui_string_data_extension.h"

#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"

namespace Brask::LocalizedUIStringDataExtension {
namespace {

// Appends `tail` at the deepest level: A.B and C give A.B.C. Sub-keys are shared and constant, so
// each level is copied and the caller's root stays unchanged.
UIDataKey Joined(UIDataKey head, const UIDataKey& tail) {
    head.SubKey = std::make_shared<const UIDataKey>(head.SubKey ? Joined(*head.SubKey, tail) : tail);
    return head;
}

String ArgumentFor(const String& parameter, const Localizer& localize, IUIDataProvider& models, const UIDataKey& root) {
    const auto key = UIDataKey::CreateDataKey(parameter);
    auto model = key ? models.TryGetModel<IPrimitiveModel>(Joined(root, *key)) : nullptr;
    // Reached both when the parameter does not parse as a key and when no model has that key.
    if (!model) return parameter;
    const String text = model.CastTo<IPrimitiveDataModel>()->AsString();
    return model->DoesStringRequireLocalization() ? localize(text, {}) : text;
}

}  // namespace

String Translate(const LocalizedUIStringData& data, const Localizer& localize, IUIDataProvider& models,
                 const UIDataKey& root) {
    // `IsTranslated` means that `Key` is already the text, not an id to look up.
    if (data.BoundParameters.empty()) return data.IsTranslated ? data.Key : localize(data.Key, {});
    if (data.Key.IsNullOrEmpty()) return ArgumentFor(data.BoundParameters.front(), localize, models, root);

    Values arguments;
    for (const String& parameter : data.BoundParameters) {
        arguments.push_back(ArgumentFor(parameter, localize, models, root));
    }
    return data.IsTranslated ? FormatList(data.Key, arguments) : localize(data.Key, arguments);
}

String Translate(const LocalizedUIStringData& data, IServiceContext& services, const UIDataKey& root) {
    const auto localization = services.GetProvider<ILocalizationService>();
    auto localize = [&](const String& id, const Values& parameters) { return localization->Translate(id, parameters); };
    return Translate(data, localize, *services.GetProvider<IUIDataProvidingService>(), root);
}

}  // namespace Brask::LocalizedUIStringDataExtension
