#pragma once

#include "components/forward.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "screens/shared/profile/models/player_power_score_model.h"
#include "screens/shared/profile/models/player_resources_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class AllianceModel;
class IFactionConfig;
class ILocalizationManager;

/// A player's title: "DisplayData", "Name" (the name of the display data) and "Border", its border images. The player
/// model and the sector and planet models share it.
class PlayerTitleModel final : public ModelBase {
public:
    explicit PlayerTitleModel(String name = "");

    /// Without titles in the configuration, or one of that type, nothing changes.
    void SetData(const IFactionConfig& factionConfig, PlayerTitleType titleType);
    void SetEmpty();
    /// A text id.
    String DisplayName() { return m_displayDataModel->DisplayName(); }

protected:
    void OnDispose() override;

private:
    Ref<UIDisplayDataModel> m_displayDataModel = Add<UIDisplayDataModel>("DisplayData");
    Ref<ProxyModel> m_titleNameProxy = Add<ProxyModel>("Name");
    Ref<UIDisplayDataImageModel> m_borderImagesModel = Add<UIDisplayDataImageModel>("Border");
};

/// The one shared model of a player, which the HUD, the profile, chat, alliance lists, tooltips and mail bind to. It
/// follows the player's entity while the store holds it, and otherwise shows the summary that the server gives.
class PlayerModel : public NamedModelCollection, public IEntityListener, public ISharedPlayerModel {
public:
    static constexpr const char* KICK_ACTION = "Kick";

    PlayerModel(IServiceContext& services, String name, EntityId playerId);

    const EntityId& PlayerId() const { return m_playerId; }
    void SetPlayerId(const EntityId& playerId);
    virtual bool IsEmptyModel() const { return false; }
    /// Applies a summary that the caller has already.
    void SetPlayerSummaryData(const EntityId& playerId, const Ref<PlayerSummaryContentsData>& summary) override;
    /// Recomputes "Rank", leadership, governorships and the title. The alliance model calls it on its members.
    void UpdateAllianceDependantModels(const String& allianceId, const String& allianceFaction);
    /// Points "Alliance" at the alliance of that id (the empty one for an empty id) and gives it back, or null.
    virtual Ref<AllianceModel> UpdateAllianceModel(const String& allianceId);
    void UpdatePowerScoreDetails(const Ref<PlayerPowerStatsData>& data) { m_powerScoreModel->UpdatePowerModels(data); }
    /// A null list changes nothing.
    void UpdateIsMuted(const std::vector<RuntimeEntityRef>* muteList);
    void UpdatePersonaId(const String& personaId) { m_personaId = personaId; }
    const String& PersonaId() const { return m_personaId; }
    void UpdateIsReportingPlayer(bool status) { m_reportPlayerModel->SetValue(status); }

    String DisplayName() const { return m_nameModel->AsString(); }
    const Ref<PlayerSummaryContentsData>& PlayerSummaryData() const { return m_playerSummaryData; }
    bool IsInAlliance() const { return m_isInAllianceModel->AsBool(); }
    bool IsUnderage() const { return m_isUnderageModel->AsBool(); }
    bool IsLoading() const { return m_isLoadingModel->AsBool(); }
    const String& Faction() const { return m_faction; }
    /// Null while "Alliance" points at nothing.
    Ref<AllianceModel> Alliance() const;

    const Ref<StringModel>& ChatTitleFaction() const { return m_chatTitleFaction; }
    const Ref<StringModel>& ChatTitleAlliance() const { return m_chatTitleAlliance; }
    const Ref<StringModel>& ChatTitleCoalition() const { return m_chatTitleCoalition; }
    const Ref<StringModel>& ChatTitleCustom() const { return m_chatTitleCustom; }
    /// The chat title of a room type: "Coalition", "Faction", "Alliance" or any other.
    const Ref<StringModel>& ChatTitle(std::string_view roomType) const;

    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    Ref<ModelBase> GetModel(std::string_view modelName) override;

    /// When the player joins or leaves an alliance.
    Event<const Ref<PlayerModel>&> OnAllianceChanged;

    // The name formats, which the mail screens use too.
    static String CreateAllianceAndPlayerName(const ILocalizationManager& loc, const String& playerName,
                                              const String& allianceName);
    static String CreateCoalitionAndAllianceName(const ILocalizationManager& loc, const String& allianceName,
                                                 const String& coalitionLeadAllianceName);
    static String CreateCoalitionAndPlayerName(const ILocalizationManager& loc, const String& playerName,
                                               const String& allianceName, const String& coalitionLeadAllianceName,
                                               bool addAllianceName = true);

protected:
    void PostConstruct() override;
    void OnDispose() override;

private:
    IServiceContext& Services() const { return *m_services.Lock(); }
    void WatchPlayer();
    void UnwatchPlayer();
    void ApplySummary(const Ref<PlayerSummaryContentsData>& summary);
    void ApplyRemoteDeployment(const Ref<RuntimeEntity>& entity);
    void FetchAllianceSummaryIfNeeded();
    /// Whether the player leads the alliance.
    bool UpdateAllianceCoalitionLeaderDetails();
    void FetchCoalitionDetails();
    void ProcessCoalitionSupportTreeResponse(const Ref<CoalitionTreeNodeData>& rootNode);
    void PointAlliance(const EntityId& allianceId);
    void UpdateTitle(const String& allianceFaction, bool leadsAlliance);
    /// "AllianceAndPlayerName" and "PlayersAllianceName", from the summary and the alliance's name as now known.
    void UpdateAllianceNames();
    Ref<IFactionConfig> FactionConfig(const String& faction) const;

    WeakRef<IServiceContext> m_services;
    /// Weak: the service caches this model, and a model made after the service's reset would hold it for ever.
    WeakRef<ISharedModelService> m_sharedModelService;
    bool m_hasGovernedPlanetInfo = false;
    bool m_hasGovernedSectorInfo = false;
    Ref<PlayerSummaryContentsData> m_playerSummaryData;
    String m_personaId;
    EntityId m_playerId;
    EntityId m_watchedId;
    String m_faction = "None";

    Ref<BoolModel> m_isLoadingModel = Add<BoolModel>("IsLoading");
    Ref<StringModel> m_nameModel = Add<StringModel>("Name");
    Ref<StringModel> m_allianceAndPlayerName = Add<StringModel>("AllianceAndPlayerName");
    Ref<StringModel> m_coalitionAndPlayerName = Add<StringModel>("CoalitionAndPlayerName");
    Ref<StringModel> m_coalitionAndPlayerNameOnly = Add<StringModel>("CoalitionAndPlayerNameOnly");
    Ref<StringModel> m_coalitionAndAllianceName = Add<StringModel>("CoalitionAndAllianceName");
    Ref<StringModel> m_coalitionDisplayName = Add<StringModel>("CoalitionDisplayName");
    Ref<PlayerResourcesModel> m_resourcesModel = Add<PlayerResourcesModel>("Resources", m_playerId, Services());
    Ref<ProxyModel> m_factionModel = Add<ProxyModel>("Faction");
    Ref<ProxyModel> m_opposingFactionModel = Add<ProxyModel>("OpposingFaction");
    Ref<ProxyModel> m_neutralFactionModel = Add<ProxyModel>("NeutralFaction");
    Ref<StringModel> m_playersAllianceName = Add<StringModel>("PlayersAllianceName");
    Ref<ProxyModel> m_allianceModel = Add<ProxyModel>("Alliance");
    Ref<BoolModel> m_isLocalPlayerModel = Add<BoolModel>("IsLocalPlayer");
    Ref<BoolModel> m_isAllianceLeaderModel = Add<BoolModel>("IsAllianceLeader");
    Ref<BoolModel> m_isCoalitionLeaderModel = Add<BoolModel>("IsCoalitionLeader");
    Ref<StringModel> m_rankModel = Add<StringModel>("Rank");
    Ref<BoolModel> m_isPlanetGovernorModel = Add<BoolModel>("IsPlanetGovernor");
    Ref<StringModel> m_governedPlanetName = Add<StringModel>("GovernedPlanetName");
    Ref<BoolModel> m_isSectorGovernorModel = Add<BoolModel>("IsSectorGovernor");
    Ref<StringModel> m_governedSectorName = Add<StringModel>("GovernedSectorName");
    Ref<BoolModel> m_isFactionLeaderModel = Add<BoolModel>("IsFactionLeader");
    Ref<BoolModel> m_isInLocalAllianceModel = Add<BoolModel>("IsInLocalAlliance");
    Ref<BoolModel> m_isInAllianceModel = Add<BoolModel>("IsInAlliance");
    Ref<BoolModel> m_isUnderageModel = Add<BoolModel>("IsUnderage");
    Ref<UIDisplayDataModel> m_homeSectorModel = Add<UIDisplayDataModel>("HomeSector");
    Ref<UIDisplayDataModel> m_homePoiModel = Add<UIDisplayDataModel>("HomePoi");
    Ref<ProxyModel> m_remoteDeploymentSector = Add<ProxyModel>("RemoteDeploymentSector");
    Ref<ProxyModel> m_remoteDeploymentSpaceNode = Add<ProxyModel>("RemoteDeploymentSpaceNode");
    Ref<UIDisplayDataModel> m_avatarModel = Add<UIDisplayDataModel>("Avatar");
    Ref<PlayerTitleModel> m_titleModel = Add<PlayerTitleModel>("Title");
    Ref<StringModel> m_chatTitleFaction = Add<StringModel>("ChatTitleFaction");
    Ref<StringModel> m_chatTitleAlliance = Add<StringModel>("ChatTitleAlliance");
    Ref<StringModel> m_chatTitleCoalition = Add<StringModel>("ChatTitleCoalition");
    Ref<StringModel> m_chatTitleCustom = Add<StringModel>("ChatTitleCustom");
    Ref<PlayerPowerScoreModel> m_powerScoreModel = Add<PlayerPowerScoreModel>("PowerScore", Services());
    Ref<IntModel> m_hqLevelModel = Add<IntModel>("HqLevel");
    Ref<BoolModel> m_isAtMaxAllianceApplications = Add<BoolModel>("IsAtMaxAllianceApplications", true);
    Ref<BoolModel> m_isMutedModel = Add<BoolModel>("IsMuted");
    Ref<BoolModel> m_reportPlayerModel = Add<BoolModel>("ReportPlayer", true);
    Ref<BoolModel> m_isRemoteDeploymentStationed = Add<BoolModel>("IsRemoteDeploymentStationed");
};

/// Stands for "no player": it takes no summary and points at no alliance.
class EmptyPlayerModel final : public PlayerModel {
public:
    EmptyPlayerModel(IServiceContext& services, String name);

    bool IsEmptyModel() const override { return true; }
    void SetPlayerSummaryData(const EntityId&, const Ref<PlayerSummaryContentsData>&) override {}
    Ref<AllianceModel> UpdateAllianceModel(const String&) override { return nullptr; }
};

}  // namespace Brask
