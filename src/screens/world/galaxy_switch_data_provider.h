#pragma once

#include "components/forward.h"
#include "core/fields.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

class InventoryTransactionData;

/// One galaxy of the game server's list. "Select" puts its id into the pending use of the galaxy-switch item and asks
/// whether to go.
class GalaxyListEntry final : public ModelBase {
public:
    GalaxyListEntry(const Ref<GalaxyEntryData>& data, int number, Ref<InventoryTransactionData> inventoryData,
                    int friendsCount, IServiceContext& services);

    const String& GalaxyId() const { return m_galaxyId; }

private:
    void Select();
    void ShowConfirmationPopup();

    WeakRef<IServiceContext> m_services;
    Ref<InventoryTransactionData> m_inventoryData;
    String m_galaxyId;
};

/// The galaxies a galaxy-switch item can take the player to. A player with fleets out or in an alliance is refused
/// with a message instead, and nothing is asked of the server.
class GalaxySwitchDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<GalaxySwitchDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// The pending use of the item, from "StoreTransactionData".
    Ref<InventoryTransactionData> TransactionData;

    bool CheckPlayerForFleetsAndAlliance();
    bool CheckForDeployedFleets(String& reason) const;
    bool CheckForAlliance(String& reason) const;
    const Ref<ListModelCollection>& GalaxyList() const { return m_galaxyList; }

private:
    void GetGalaxyList();
    void OnGetGalaxiesSuccess(const Ref<GetGalaxiesResultData>& result);
    void OnGetGalaxiesFailure();
    void ShowBlocked(const String& reason);

    Ref<ListModelCollection> m_galaxyList;
};

}  // namespace Brask
