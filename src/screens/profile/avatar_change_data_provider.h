#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

class IEntityTemplate;
class INavigationService;
class InventoryTransactionData;
class PlayerAvatarModel;

/// The screen on which the player picks a new avatar from those of their side, and spends an avatar-change item on it.
class PlayerProfileChangeAvatarDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<PlayerProfileChangeAvatarDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "StoreTransactionData", when the inventory handed its use of an avatar-change item to this screen.
    Ref<InventoryTransactionData> TransactionData;

private:
    void OnDispose() override;
    void OnPickAvatar(std::string_view actionName, const Values& params);
    void OnClose();
    void OnOpenInventory();
    void Confirm();
    void MarkSelection();
    void SetConfirmContext();
    String CurrentAvatar() const;

    Ref<INavigationService> m_navigationService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<NamedModelCollection> m_changeAvatarModel;
    Ref<ListModelCollection> m_playerAvatarList;
    Ref<PlayerAvatarModel> m_selectedAvatar;
    std::vector<Ref<IEntityTemplate>> m_avatars;
    String m_consumableName;
    Ref<LongModel> m_consumableCount;
};

}  // namespace Brask
