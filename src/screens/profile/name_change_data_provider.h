#pragma once

#include "core/fields.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

class INameValidationService;
class INavigationService;
class ISharedModelService;
class InventoryTransactionData;
class ProxyModel;
class SuggestedPlayerNameQueue;

/// The screen on which the player types or draws a new display name and spends a name-change item on it.
class PlayerProfileNameChangeDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<PlayerProfileNameChangeDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "StoreTransactionData", when the inventory handed its use of a name-change item to this screen.
    Ref<InventoryTransactionData> TransactionData;

private:
    void OnDispose() override;
    void OnClose();
    void OnOpenInventory();
    void OnRefresh();
    void OnNewSuggestedPlayerNamesObtained();
    void SetName(const Values& actionParams);
    void EditName();
    void Confirm();
    void EnsureSuggestionQueue();
    void TakeSuggestedName();
    void SetConfirmContext();
    String CurrentName() const;

    Ref<ISharedModelService> m_sharedModelService;
    Ref<INavigationService> m_navigationService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<INameValidationService> m_nameValidationService;
    Ref<NamedModelCollection> m_changeNameModel;
    Ref<ProxyModel> m_playerModel;
    Ref<StringModel> m_displayName;
    Ref<BoolModel> m_isEditable;
    Ref<BoolModel> m_isValidName;
    Ref<BoolModel> m_canEditProfile;
    Ref<LongModel> m_consumableCount;
    String m_consumableName;
    Ref<SuggestedPlayerNameQueue> m_suggestedPlayerNameQueue;
    bool m_isWaitingForSuggestedPlayerNames = false;
};

}  // namespace Brask
