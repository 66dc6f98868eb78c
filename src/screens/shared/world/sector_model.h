#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/governance/current_governor_data_provider.h"
#include "screens/shared/world/entity_model.h"

namespace Brask {

class BuffSetModel;
class IDefinitionDatabase;
class PlayerTitleModel;
class ProxyModel;
class RallyListProcessor;
class PlayerBaseRelocationListener;
class RemoteDeploymentListener;

/// The local player's fleets in one sector.
class SectorLocalPlayerInfoModel final : public NamedModelCollection {
public:
    explicit SectorLocalPlayerInfoModel(String name);

    void SectorEntityModified(const Ref<RuntimeEntity>& sectorEntity);
    void ResetModels();

private:
    Ref<IntModel> m_fleetCountModel = Add<IntModel>("FleetCount", 0);
    Ref<IntModel> m_inCombatCountModel = Add<IntModel>("InCombatCount", 0);
};

/// The display data of a sector tier, with the tier's image for each playable faction.
class SectorTierDisplayModel final : public UIDisplayDataModel {
public:
    SectorTierDisplayModel(String name, const DisplaySource& displayData);

    void SetSectorTierData(const Ref<SectorTierData>& tierData);

private:
    void SetImage(UIDisplayDataImageModel& image, const Ref<UIImageSetData>& imageSet);

    Ref<UIDisplayDataImageModel> m_dominionImage;
    Ref<UIDisplayDataImageModel> m_commonwealthImage;
};

/// The shared model of one sector of the galaxy: everything a sector panel, card or map widget shows about it.
class SectorModel : public EntityModel {
public:
    static constexpr const char* GOTO_ACTION = "Goto";

    SectorModel(IServiceContext& services, String name);

    /// Whether the sector's conflict UI is shown; the first-session guide switches it.
    bool ShowUI() const;
    void SetShowUI(bool show);

protected:
    void PostConstruct() override;
    void SetupInternalModels() override;
    void UpdateInternalModels() override;
    void OnDispose() override;

private:
    /// Asks before it goes to the sector; left untaken while the sector has no name to ask with.
    ActionResult GoTo(const DataAction& action);
    void UpdateCapitalPlanetData(const Ref<RuntimeEntity>& sector);
    void UpdateIsHome();
    void UpdateIsRemoteDeployment();
    void UpdateConflictData(const Ref<RuntimeEntity>& sector);
    void NotifyConflictChange(const Ref<RuntimeEntity>& sector, bool started);
    void UpdateIsFactionCapital();
    void UpdateResourceData(const Ref<RuntimeEntity>& sector);
    String UpdateGovernanceTitle(const Ref<RuntimeEntity>& sector);
    void UpdateGovernorNameAndTitle(const Ref<PlayerSummaryContentsData>& summary);
    void UpdateLeadershipBuffs();
    void UpdateAssignedGovernorsAndPlanetCount();
    void OnRallyListUpdated(const EntityList& rallies);
    void OnPlayerBaseRelocated(const EntityId& oldLocation, const EntityId& newLocation);
    void OnRemoteDeploymentMoved(const EntityId& oldSector, const EntityId& oldNode, const EntityId& newSector,
                                 const EntityId& newNode);
    Ref<SectorDefinitionData> Definition(const Ref<RuntimeEntity>& sector) const;
    Ref<IDefinitionDatabase> Definitions() const;

    Ref<BoolModel> m_isHomeModel = Add<BoolModel>("IsHome", false);
    Ref<BoolModel> m_isRemoteDeploymentModel = Add<BoolModel>("IsRemoteDeployment", false);
    /// Refreshed first by every conflict update, and reset when the sector is lost.
    Ref<SectorConflictModel> m_conflictModel = AddModel(Make<SectorConflictModel>(*Services.Lock(), "Conflict"));
    Ref<BoolModel> m_isDominionCapitalModel = Add<BoolModel>("IsDominionCapital", false);
    Ref<BoolModel> m_isCommonwealthCapitalModel = Add<BoolModel>("IsCommonwealthCapital", false);
    Ref<BoolModel> m_isFrontierModel = Add<BoolModel>("IsFrontier", false);
    Ref<BoolModel> m_isCoreModel = Add<BoolModel>("IsCore", false);
    Ref<LongModel> m_nextSleChangeTimeModel = Add<LongModel>("NextSLEChangeTime", 0);
    Ref<StringModel> m_templateTypeModel = Add<StringModel>("TemplateType", "Sector");
    /// The sector is closed to the player's faction, whose "Goto" is refused: the screens say why.
    Ref<BoolModel> m_isClosedToPlayerModel;
    /// Calls UpdateGovernorNameAndTitle with the governor's summary once that arrives.
    Ref<CurrentSectorGovernorDataProvider> m_governorModel =
        AddModel(Make<CurrentSectorGovernorDataProvider>(*Services.Lock(), "Governor"));
    Ref<StringModel> m_governorNameAndTitleModel = Add<StringModel>("GovernorNameAndTitle", "");
    Ref<PlayerTitleModel> m_titleModel;
    Ref<ProxyModel> m_capitalModel;
    Ref<UIDisplayDataModel> m_capitalDisplayDataModel;
    Ref<SectorTierDisplayModel> m_tierDisplayDataModel;
    Ref<UIDisplayDataModel> m_typeDisplayDataModel;
    /// One summary of each point of interest of the current conflict phase.
    Ref<ListModelCollection> m_spaceNodesModel;
    Ref<ListModelCollection> m_resourcesModel;
    Ref<BuffSetModel> m_leadershipBuffsModel;
    Ref<IntModel> m_residentCountModel;
    Ref<IntModel> m_planetCountModel;
    Ref<IntModel> m_assignedGovernorsCountModel;
    Ref<IntModel> m_rallyCountModel;
    Ref<SectorLocalPlayerInfoModel> m_localPlayerModel;
    Ref<BoolModel> m_showConflictUIModel;

    /// Whether the last update saw an active conflict, so that its start and end are told once each.
    bool m_isInConflict = false;
    WeakRef<RallyListProcessor> m_rallyListProcessor;
    Ref<PlayerBaseRelocationListener> m_relocationListener;
    Ref<RemoteDeploymentListener> m_remoteDeploymentListener;
};

}  // namespace Brask
