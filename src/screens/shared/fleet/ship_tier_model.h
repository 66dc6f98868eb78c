#pragma once

#include "components/forward.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

class IServiceContext;
class UIDisplayDataModel;

/// One ship tier as unit, training and unlock rows show it: "DisplayData" and "Level".
class ShipTierModel : public ModelBase {
public:
    ShipTierModel(String modelName, IServiceContext& services);

    int Level() const { return m_levelModel->Get(); }
    const Ref<UIDisplayDataModel>& DisplayData() const { return m_displayDataModel; }

    /// Leaves the model as it is for an empty or unknown name, or a definition that is no ship tier.
    void SetDataFromTierName(const String& tierDefinitionName);
    void SetTierData(const ShipTierDefinitionData& shipTierDefinitionData);
    void SetDisplayData(const Ref<UIDisplayData>& uiDisplayData);
    void ClearData();

private:
    WeakRef<IServiceContext> m_services;
    Ref<UIDisplayDataModel> m_displayDataModel;
    Ref<IntModel> m_levelModel;
};

}  // namespace Brask
