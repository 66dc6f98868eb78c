#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity.h"
#include "screens/shared/alliance/rally_util.h"
#include "ui/binding/binders/list_binder_utils.h"

namespace Brask {

class ILocalPlayerService;
class IInventoryService;
class ISharedConstantsService;
class ISharedModelService;
class StatelyState;

/// The rally list and its badge: the alliance and faction rallies that concern the local player, in two tabs.
class RallyDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    static constexpr int MAX_BADGE_COUNT = 99;
    static constexpr const char* ALLIANCE_TAB = "AllianceRalliesTab";
    static constexpr const char* FACTION_TAB = "FactionRalliesTab";

    RallyDataProvider();

    void Initialize(IServiceContext& services) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    void OnRallyListUpdated(const EntityList& rallies);
    void OnNavigationChange(const String& navspace, const Ref<StatelyState>& from, const Ref<StatelyState>& to);

protected:
    void OnDispose() override;

private:
    void UpdateRalliesAndBadge();
    void OnTabChange(const PropertyChangedEventArgs& args);
    void UpdateActiveTabEmpty();

    Ref<ILocalPlayerService> m_localPlayerService;
    std::optional<EntityList> m_rallyList;
    std::vector<EntityId> m_ralliesJoined;
    EntityId m_watchedPlayer;
    Ref<NamedModelCollection> m_ralliesModel;
    Ref<StringModel> m_badgeValueModel;
    Ref<BoolModel> m_isLocalPlayerFleetInRallyModel;
    Ref<ListModelCollection> m_allRalliesModel;
    Ref<ListModelCollection> m_allianceRalliesModel;
    Ref<ListModelCollection> m_factionRalliesModel;
    Ref<BoolModel> m_isFactionRallySelectedModel;
    Ref<ProxyModel> m_ralliesForActiveTabModel;
    Ref<TabGroupModel> m_selectedTabModel;
    Ref<BoolModel> m_isActiveTabEmptyModel;
};

/// Starts a new alliance or faction rally: the two global actions, enabled by alliance membership and faction-rally
/// items, mark the fleet sending screens and open them.
class CreateRallyDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* CREATE_ALLIANCE_RALLY = "CreateAllianceRally";
    static constexpr const char* CREATE_FACTION_RALLY = "CreateFactionRally";

    void Initialize(IServiceContext& services) override;
    void OnCreateAllianceRally(std::string_view actionName, const Values& actionParams);
    void OnCreateFactionRally(std::string_view actionName, const Values& actionParams);

private:
    void OpenSendRally(bool isFactionRally);
    void UpdateJoinRallyCost();
};

/// Joins the rally of "SelectedRally": marks the fleet sending screens as sending to it and keeps the send cost.
class JoinRallyDataProvider final : public BraskUIDataProviderBase {
public:
    static void Describe(Fields<JoinRallyDataProvider>& fields);

    void Initialize(IServiceContext& services) override;

    String SelectedRally;

protected:
    void OnDispose() override;

private:
    void UpdateJoinRallyCost();
    static void QueueRedirectRefresh(IServiceContext& services);

    Ref<ProxyModel> m_rallyModel;
    Ref<StringModel> m_selectedRallyModel;
};

/// One leading player of a faction rally with the strength of their fleets.
class RallyPlayerSummaryModel final : public ModelBase, public IUITemplatedItem {
public:
    RallyPlayerSummaryModel(String name, const Ref<ISharedModelService>& sharedModelService);

    String UITemplateType() const override { return "TopPlayer"; }
    void SetData(const RallyPlayerData& player);

private:
    Ref<ISharedModelService> m_sharedModelService;
    std::vector<Ref<RallyFleetInfoData>> m_rallyFleetData;
    Ref<ProxyModel> m_playerModel;
    Ref<ListModelCollection> m_fleetsModel;
    Ref<LongModel> m_arrivedFleetStrengthModel;
    Ref<LongModel> m_enrouteFleetStrengthModel;
    Ref<LongModel> m_totalFleetStrengthModel;
};

/// One rally and who takes part: all fleets of an alliance rally; the player's own fleets and the top players of a
/// faction rally.
class RallyDetailsDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    static void Describe(Fields<RallyDetailsDataProvider>& fields);

    void Initialize(IServiceContext& services) override;
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& entity) override;

    String SelectedRally;

protected:
    void OnDispose() override;

private:
    void UpdateDeployedFleetsList();
    void UpdateModels();

    Ref<ILocalPlayerService> m_localPlayerService;
    Ref<ISharedModelService> m_sharedModelService;
    std::vector<EntityId> m_fleetsInRally;
    EntityId m_watchedPlayer;
    bool m_isWatching = false;
    Ref<ListModelCollection> m_rallyEntriesModel;
    Ref<ProxyModel> m_rallyModel;
    Ref<LongModel> m_joinRallyCostModel;
};

}  // namespace Brask
