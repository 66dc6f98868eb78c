/*
 * Turns a definition's list of typed key and text pairs into named sub-models. Each non-null
 * update drops the old set and builds a new one, the declared type choosing the model class and
 * how the text is parsed.
 */
#include "screens/shared/profile/models/ui_custom_data_model.h"

#include "components/definitions/shared.h"
#include "core/numbers.h"
#include "ui/binding/models/image_models.h"

namespace Brask {
namespace {

/// A truth value that keeps its text as it was written. Any text but "" and "false" is true.
class BoolTextModel final : public StringModel {
public:
    using StringModel::StringModel;

    // The parsed value wins, and only text that does not parse falls back to the base class.
    bool AsBool() const override { return TryParseBool(AsString()).value_or(StringModel::AsBool()); }
};

}  // namespace

UICustomDataModel::UICustomDataModel(String name, const Ref<UICustomModelsData>& data)
    : NamedModelCollection(std::move(name)) {
    UpdateCustomKeys(data);
}

UICustomDataModel::UICustomDataModel(String name, const Ref<UIModelData>& modelData)
    : UICustomDataModel(std::move(name), modelData ? modelData->UICustomModels : nullptr) {}

void UICustomDataModel::UpdateCustomKeys(const Ref<UICustomModelsData>& data) {
    if (!data) return;
    RemoveAll();
    for (const auto& custom : data->CustomKeys) {
        // The first of two equal keys wins. If its type is one that AddCustomKey does not handle,
        // nothing was added and the second still gets its chance.
        if (!ContainsModel(custom->Key)) AddCustomKey(*custom);
    }
}

void UICustomDataModel::AddCustomKey(const UICustomModelData& custom) {
    const String &key = custom.Key, &text = custom.Value;
    switch (custom.Type) {
        case UIModelType::StringModel: Add<StringModel>(key, text, true); break;
        case UIModelType::FloatModel: Add<FloatModel>(key, TryParseFloat(text).value_or(0)); break;
        case UIModelType::LongModel: Add<LongModel>(key, TryParseLong(text).value_or(0)); break;
        case UIModelType::BoolModel: Add<BoolTextModel>(key, text); break;
        case UIModelType::IntegerModel: Add<IntModel>(key, TryParseInt(text).value_or(0)); break;
        case UIModelType::ImageModel: Add<SimpleImageModel>(key, text); break;
        default: break;
    }
}

}  // namespace Brask
