#pragma once

#include "components/messages/commanders.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class INavigationService;

/// The flagship platform's screen: the chosen commander's flagship and modification, equipping and unequipping mods,
/// the slots the flagship gains, and the store's time boosts for its repair.
class FlagshipDockDataProvider final : public BraskUIDataProviderBase {
public:
    FlagshipDockDataProvider();

    void Initialize(IServiceContext& services) override;

    static String getErrorMessageForUnequipFailureReason(ModUnequipResultData::UnequipFailureReasonEnum reason);
    static String getErrorMessageForEquipFailureReason(ModEquipResultData::EquipFailureReasonEnum reason);
    void ShowErrorPopup(const String& messageId);

protected:
    void OnDispose() override;

private:
    void SelectFlagship(std::string_view actionName, const Values& actionParams);
    void SelectUpgrade(std::string_view actionName, const Values& actionParams);
    void UnequipUpgrade(std::string_view actionName, const Values& actionParams);
    void EquipUpgrade(std::string_view actionName, const Values& actionParams);
    void FindUpgrade(std::string_view actionName, const Values& actionParams);
    void ShowSlotUnlocks(std::string_view actionName, const Values& actionParams);
    void RushFlagshipRepair(std::string_view actionName, const Values& actionParams);
    /// The commander of the chosen slot; null without one.
    Ref<RuntimeEntity> SelectedCommander() const;
    std::vector<std::pair<const char*, UIActionDelegate>> GlobalActions();

    Ref<NamedModelCollection> m_flagshipDetailsModel;
    Ref<ProxyModel> m_selectedCommanderSlot;
    Ref<ProxyModel> m_selectedUpgrade;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<INavigationService> m_navigationManager;
};

}  // namespace Brask
