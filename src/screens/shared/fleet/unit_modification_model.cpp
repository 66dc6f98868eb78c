/*
 * Shows one mod by copying its item definition into child models that a view can bind to. The
 * constructor makes the children and loads them, and SetModItem repeats the load for another name.
 * A load looks the definition up, then either fills the mod's fields or resets them when there is
 * no modification data. The lock and availability flags come from the caller and survive a load.
 * The service context is held weakly and locked anew for each use, so the model can outlive it.
 */
#include "screens/shared/fleet/unit_modification_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/definitions/ui_display_data_extension.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/service_context.h"
#include "screens/shared/base/rarity.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/inventory/i_rarity_service.h"
#include "services/game/inventory/loot_util.h"

namespace Brask {

namespace {

constexpr const char* UpgradeRaritySet = "ordered_rarity_set_upgrades";

}  // namespace

UnitModificationModel::UnitModificationModel(IServiceContext& services, String name, String modItemDefinitionName)
    : ModelBase(std::move(name)), m_services(&services), m_definitionName(std::move(modItemDefinitionName)) {
    // The children have to exist before the load at the end of the constructor, which writes to
    // them without a null check.
    m_levelModel = Add<LongModel>("ModLevel", 0);
    m_buffsModel = Add<BuffSetModel>("ModBuffs", BuffSetModel::BuffList{}, services);
    m_rarityModel = Add<ProxyModel>("ModRarity");
    m_modificationTypeModel = Add<StringModel>("ModType");
    m_modificationTypeNumberModel = Add<LongModel>("ModTypeNumber", 0);
    m_modSubClassUIDisplayModel = Add<UIDisplayDataModel>("ModSubclass");
    m_modSubClassNameModel = Add<StringModel>("ModSubclassName");
    m_modTemplateNameModel = Add<StringModel>("ModName");
    m_uiDisplayDataModel = Add<UIDisplayDataModel>("DisplayData");
    m_isLockedModel = Add<BoolModel>("IsLocked", false);
    m_isEmptyModel = Add<BoolModel>("IsEmpty", false);
    m_hasItemAvailableModel = Add<BoolModel>("ItemAvailable", false);
    GetAndSetDefinitionData();
}

void UnitModificationModel::SetModItem(String mod) {
    m_definitionName = std::move(mod);
    GetAndSetDefinitionData();
}

void UnitModificationModel::SetModType(UnitModificationType type) {
    m_modificationType = type;
    // Only the localized name needs the services; if they are gone the text stays as it was, while
    // the number is still written.
    if (const auto services = m_services.Lock())
        m_modificationTypeModel->SetValue(UnitModificationUtil::GetLocalizedName(*services, type));
    m_modificationTypeNumberModel->SetValue(static_cast<int64_t>(type));
}

void UnitModificationModel::SetIsLocked(bool isLocked) {
    m_isLocked = isLocked;
    m_isLockedModel->SetValue(isLocked);
}

void UnitModificationModel::SetHasItemAvailable(bool available) {
    m_hasItemAvailableModel->SetValue(available);
}

bool UnitModificationModel::HasItemAvailable() const {
    return m_hasItemAvailableModel->AsBool();
}

void UnitModificationModel::GetAndSetDefinitionData() {
    // Dropped first, so that an empty or unknown name cannot leave the former mod's data behind.
    m_uiDisplayData = nullptr;
    m_modDefinitionData = nullptr;
    Ref<UnitModificationData> modification;
    const auto services = m_services.Lock();
    if (services && !m_definitionName.IsNullOrEmpty()) {
        const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
        if (const auto definition = database->TryGetDefinition(m_definitionName)) {
            m_uiDisplayData = definition->Current<UIDisplayData>();
            m_modDefinitionData = definition->Current<ItemDefinitionData>();
            // An item that is not a mod has no modification data: its fields are reset below, but
            // its display data is still shown.
            modification = m_modDefinitionData ? m_modDefinitionData->UnitModification : nullptr;
        }
    }
    SetUnitModificationDataFields(modification);
    m_uiDisplayDataModel->SetData(m_uiDisplayData);
    // Depends on the name alone, so a name without a definition clears the fields and still does
    // not count as empty.
    m_isEmptyModel->SetValue(IsEmpty());
}

void UnitModificationModel::SetUnitModificationDataFields(const Ref<UnitModificationData>& data) {
    const auto services = m_services.Lock();
    if (!data || !services) {
        // Level 0 marks the absence of a mod, since a definition's level 0 is shown as 1.
        // GetInternalLevel then returns -1.
        m_levelModel->SetValue(0);
        m_modificationTypeModel->SetValue("");
        m_modificationTypeNumberModel->SetValue(0);
        m_rarityModel->ChangeReferencedModel(nullptr);
        m_modTemplateNameModel->SetValue("");
        m_modSubClassUIDisplayModel->SetEmpty();
        m_modSubClassNameModel->SetValue("");
        m_buffsModel->ClearValues();
        return;
    }
    m_levelModel->SetValue(GetVisualLevelFromInternalLevel(data->Level));
    m_modificationTypeModel->SetValue(UnitModificationUtil::GetLocalizedName(*services, data->Type));
    m_modificationTypeNumberModel->SetValue(static_cast<int64_t>(data->Type));
    const auto rarities = services->TryGetServiceProvider<IRarityService>();
    // The rarity service is optional here, and without it the proxy refers to nothing.
    m_rarityModel->ChangeReferencedModel(rarities ? rarities->GetRarityModel(UpgradeRaritySet, data->Rarity) : nullptr);
    m_modTemplateNameModel->SetValue(m_definitionName);
    const auto database = services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    m_modSubClassNameModel->SetValue(data->SubClass);
    m_modSubClassUIDisplayModel->SetData(
        data->SubClass.IsNullOrEmpty() ? nullptr : UIDisplayDataExtension::GetDisplayData(*database, data->SubClass));
    // The buffs are added one by one, so those of the former mod must go first.
    m_buffsModel->ClearValues();
    for (const auto& buff : data->Buffs) m_buffsModel->AddValue(buff);
}

}  // namespace Brask
