/*
 * Holds the level and display data of one ship tier, looked up by definition name or set directly
 * through the same two setters. The services are held weakly, so a lookup after they are gone does
 * nothing.
 */
#include "screens/shared/fleet/ship_tier_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/units.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {

ShipTierModel::ShipTierModel(String modelName, IServiceContext& services)
    : ModelBase(std::move(modelName)), m_services(&services) {
    m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    m_levelModel = Add<IntModel>("Level", 0);
}

void ShipTierModel::SetDataFromTierName(const String& tierDefinitionName) {
    const auto services = m_services.Lock();
    if (tierDefinitionName.IsNullOrEmpty() || !services) return;
    const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    const auto definition = database->TryGetDefinition(tierDefinitionName);
    const auto tier = definition ? definition->Current<ShipTierDefinitionData>() : nullptr;
    // The checks all come before the first setter, so a failed lookup never mixes a new level with
    // old display data. Call ClearData first if the previous tier must not remain.
    if (!tier) return;
    SetTierData(*tier);
    SetDisplayData(definition->Current<UIDisplayData>());
}

void ShipTierModel::SetTierData(const ShipTierDefinitionData& shipTierDefinitionData) {
    // An unset level reads as 0, the same value ClearData leaves.
    m_levelModel->SetValue(IsSet(shipTierDefinitionData.Level) ? shipTierDefinitionData.Level : 0);
}

void ShipTierModel::SetDisplayData(const Ref<UIDisplayData>& uiDisplayData) {
    m_displayDataModel->SetData(uiDisplayData);
}

void ShipTierModel::ClearData() {
    m_displayDataModel->SetEmpty();
    m_levelModel->SetValue(0);
}

}  // namespace Brask
