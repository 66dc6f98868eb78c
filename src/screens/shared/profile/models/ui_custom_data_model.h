#pragma once

#include "components/forward.h"
#include "foundation/binding/models/named_model_collection.h"

namespace Brask {

/// The named values that a definition attaches for its panel, each as a sub-model.
class UICustomDataModel : public NamedModelCollection {
public:
    explicit UICustomDataModel(String name, const Ref<UICustomModelsData>& data = nullptr);
    UICustomDataModel(String name, const Ref<UIModelData>& modelData);

    /// Replaces every sub-model; a null record changes nothing. A number that does not parse reads as 0.
    void UpdateCustomKeys(const Ref<UICustomModelsData>& data);

private:
    void AddCustomKey(const UICustomModelData& custom);
};

}  // namespace Brask
