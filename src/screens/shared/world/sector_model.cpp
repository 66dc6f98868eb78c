/*
 * Mirrors one sector entity into bindable values: capital, tier, type, resources, governor,
 * conflict and what the local player has there. UpdateInternalModels is the central refresh, which
 * either fills the models from the bound sector or resets them when there is none. Between
 * refreshes, events about the player's base, the remote deployment and the rally list update
 * single values; PostConstruct subscribes to them and OnDispose lets go. The last known conflict
 * state is kept across refreshes, so that a message goes out on a change and not on each update.
 */
#include "screens/shared/world/sector_model.h"

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/conflicts.h"
#include "components/messages/players.h"
#include "components/messages/rallies.h"
#include "components/messages/sectors.h"
#include "components/messages/times.h"
#include "components/runtime/sector_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/alliance/rally_list_processor.h"
#include "screens/shared/events/conflict_phase_models.h"
#include "screens/shared/events/sector_conflict_model.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/buff_utility.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/world/player_location_listeners.h"
#include "screens/shared/world/space_node_model.h"
#include "services/game/entity_util.h"
#include "services/game/guidance/triggerable_message_service.h"
#include "services/game/ui/popup_utils.h"
#include "services/game/world/active_sector_service.h"

namespace Brask {
namespace {

// Null stands both for a missing entity and for one without this data, so callers need a single
// check.
template <class T>
Ref<T> DataOf(const Ref<RuntimeEntity>& entity) {
    return entity ? entity->Current<T>() : nullptr;
}

// Returns a text key that the caller still has to translate. Any level other than High or Medium
// is shown as low.
String LevelLabel(SectorResourceLevels level) {
    switch (level) {
        case SectorResourceLevels::High: return "txt_resource_level_high_label";
        case SectorResourceLevels::Medium: return "txt_resource_level_medium_label";
        default: return "txt_resource_level_low_label";
    }
}

/// A count that the record leaves out reads as none.
int Counted(int32_t value) {
    return IsSet(value) ? value : 0;
}

}  // namespace

SectorLocalPlayerInfoModel::SectorLocalPlayerInfoModel(String name) : NamedModelCollection(std::move(name)) {}

void SectorLocalPlayerInfoModel::SectorEntityModified(const Ref<RuntimeEntity>& sectorEntity) {
    const auto fleets = DataOf<SectorPlayerFleetsAggregateData>(sectorEntity);
    // Without fleet data the counts drop to 0, so that numbers from an earlier sector do not
    // linger.
    if (!fleets) return ResetModels();
    m_fleetCountModel->SetValue(fleets->FleetCount);
    m_inCombatCountModel->SetValue(fleets->FleetCountInCombat);
}

void SectorLocalPlayerInfoModel::ResetModels() {
    m_fleetCountModel->SetValue(0);
    m_inCombatCountModel->SetValue(0);
}

SectorTierDisplayModel::SectorTierDisplayModel(String name, const DisplaySource& displayData)
    : UIDisplayDataModel(std::move(name), displayData) {
    // Each faction gets a nested collection, so both images can be called "Image" and are told
    // apart by their parent.
    auto dominion = Add<NamedModelCollection>("Dominion");
    m_dominionImage = dominion->Add<UIDisplayDataImageModel>("Image");
    auto commonwealth = Add<NamedModelCollection>("Commonwealth");
    m_commonwealthImage = commonwealth->Add<UIDisplayDataImageModel>("Image");
}

void SectorTierDisplayModel::SetSectorTierData(const Ref<SectorTierData>& tierData) {
    // Without tier data the images that are already set stay.
    if (!tierData) return;
    SetImage(*m_dominionImage, tierData->DominionImageSet);
    SetImage(*m_commonwealthImage, tierData->NewCommonwealthImageSet);
}

void SectorTierDisplayModel::SetImage(UIDisplayDataImageModel& image, const Ref<UIImageSetData>& imageSet) {
    // The comparison is by reference: setting the same image set object again raises no change. A
    // different one notifies on the tier model itself, so an update that changes both images
    // notifies twice.
    if (image.ImageSetData() == imageSet) return;
    image.SetValues(imageSet);
    OnPropertyChanged();
}

// Creates child models with neutral starting values. Nothing is subscribed here; that waits for
// PostConstruct.
SectorModel::SectorModel(IServiceContext& services, String name) : EntityModel(services, std::move(name)) {
    HandleAction("Goto", Bind(this, &SectorModel::GoTo));
    m_titleModel = Add<PlayerTitleModel>("Title");
    m_capitalModel = Add<ProxyModel>("Capital");
    m_capitalDisplayDataModel = Add<UIDisplayDataModel>("CapitalDisplayData");
    m_tierDisplayDataModel = Add<SectorTierDisplayModel>("TierDisplayData", DisplaySource());
    m_typeDisplayDataModel = Add<UIDisplayDataModel>("TypeDisplayData");
    m_spaceNodesModel = Add<ListModelCollection>("SpaceNodes");
    m_resourcesModel = Add<ListModelCollection>("Resources");
    m_leadershipBuffsModel = Add<BuffSetModel>("LeadershipBuffs", BuffSetModel::BuffList(), services);
    m_residentCountModel = Add<IntModel>("ResidentCount", 0);
    m_planetCountModel = Add<IntModel>("PlanetCount", 0);
    m_assignedGovernorsCountModel = Add<IntModel>("AssignedGovernorsCount", 0);
    m_rallyCountModel = Add<IntModel>("RallyCount", 0);
    m_localPlayerModel = Add<SectorLocalPlayerInfoModel>("LocalPlayer");
    m_showConflictUIModel = Add<BoolModel>("ShowConflictUI", true);
    m_isClosedToPlayerModel = Add<BoolModel>("IsClosedToPlayer", false);
}

void SectorModel::PostConstruct() {
    EntityModel::PostConstruct();
    auto& services = *Services.Lock();
    // A listener takes the present location as its baseline and reports only later moves. The
    // starting value of the home flag therefore comes from UpdateInternalModels, not from an
    // event.
    m_relocationListener = Make<PlayerBaseRelocationListener>(services);
    m_relocationListener->OnPlayerBaseRelocated.Add(Bind(this, &SectorModel::OnPlayerBaseRelocated));
    m_remoteDeploymentListener = Make<RemoteDeploymentListener>(services);
    m_remoteDeploymentListener->OnRemoteDeploymentMoved.Add(Bind(this, &SectorModel::OnRemoteDeploymentMoved));
    const auto entities = Services->EntityManager();
    if (const auto rallies = entities ? entities->GetProcessor<RallyListProcessor>() : nullptr) {
        // Held weakly, so that OnDispose can unsubscribe without this model keeping the processor
        // alive.
        m_rallyListProcessor = rallies;
        rallies->OnRallyListUpdated.Add(Bind(this, &SectorModel::OnRallyListUpdated));
    }
}

void SectorModel::OnDispose() {
    // The listeners exist only once PostConstruct has run, hence the null checks. Events are cut
    // off before the base class disposes, so none of them reaches a half-disposed model.
    if (m_relocationListener) m_relocationListener->Cleanup();
    if (m_remoteDeploymentListener) m_remoteDeploymentListener->Cleanup();
    if (const auto rallies = m_rallyListProcessor.Lock()) {
        // Must name the same object and method as the Add in PostConstruct, or the subscription
        // would stay behind.
        rallies->OnRallyListUpdated.Remove(Bind(this, &SectorModel::OnRallyListUpdated));
    }
    m_rallyListProcessor = nullptr;
    EntityModel::OnDispose();
}

void SectorModel::SetupInternalModels() {
    // Rallies are counted as soon as the sector is bound too, not only from the next change of the rally list on.
    OnRallyListUpdated(Services->EntityManager()->GetEntitiesWithData<RallySummaryData>());
    EntityModel::SetupInternalModels();
}

// The ids in the event are locations, while the flag depends on a sector, so they are ignored and
// the flag is worked out again from the player service.
void SectorModel::OnPlayerBaseRelocated(const EntityId&, const EntityId&) {
    UpdateIsHome();
}

void SectorModel::OnRemoteDeploymentMoved(const EntityId&, const EntityId&, const EntityId&, const EntityId&) {
    UpdateIsRemoteDeployment();
}

bool SectorModel::ShowUI() const {
    return m_showConflictUIModel->AsBool();
}

// The refresh does not touch this value, so the choice survives updates and a change of the bound
// sector.
void SectorModel::SetShowUI(bool show) {
    m_showConflictUIModel->SetValue(show);
}

Ref<IDefinitionDatabase> SectorModel::Definitions() const {
    return Services->GetProvider<IDefinitionDatabase>();
}

Ref<SectorDefinitionData> SectorModel::Definition(const Ref<RuntimeEntity>& sector) const {
    return DataOf<SectorDefinitionData>(sector);
}

// The governor update and the two calls at the end run with or without a sector and deal with its
// absence themselves. A value that is filled in the first branch usually needs its counterpart in
// the second, or it would keep showing the previous sector.
void SectorModel::UpdateInternalModels() {
    EntityModel::UpdateInternalModels();
    const auto sector = Entity();
    // The callback holds the model weakly and checks for disposal, because the summary may arrive
    // after the model has gone or been disposed.
    m_governorModel->Update(sector,
                            [self = WeakRef(this)](const String&, const Ref<PlayerSummaryContentsData>& summary) {
                                if (const auto model = self.Lock(); model && !model->IsDisposed())
                                    model->UpdateGovernorNameAndTitle(summary);
                            });
    if (sector) {
        UpdateCapitalPlanetData(sector);
        UpdateIsHome();
        UpdateIsRemoteDeployment();
        UpdateConflictData(sector);
        UpdateIsFactionCapital();
        UpdateResourceData(sector);
        UpdateGovernanceTitle(sector);

        const auto summary = DataOf<SectorSummaryData>(sector);
        m_residentCountModel->SetValue(summary ? Counted(summary->ResidentCount) : 0);
        const auto schedule = summary && summary->SLESummary ? summary->SLESummary->Schedule : nullptr;
        const auto interval = schedule ? schedule->ScheduledInterval : nullptr;
        // Any link from the summary down to the end date may be missing; only a complete chain
        // yields a time, in milliseconds.
        if (interval && interval->UniverseTimeEndDate) {
            m_nextSleChangeTimeModel->SetValue(interval->UniverseTimeEndDate->MilliTime);
        }

        const auto definition = Definition(sector);
        const auto type = definition ? Definitions()->TryGetDefinition(definition->SectorType) : nullptr;
        const auto typeData = type ? type->Current<SectorTypeDefinitionData>() : nullptr;
        if (type) m_typeDisplayDataModel->SetData(type->Current<UIDisplayData>());
        using enum SectorTypeDefinitionData::SectorTypeEnum;
        // With no type definition both flags are false, and so they are for a sector of type
        // Capital, which is neither core nor frontier.
        m_isCoreModel->SetValue(typeData && typeData->SectorType == Core);
        m_isFrontierModel->SetValue(typeData && typeData->SectorType == Frontier);
        // One answer feeds both the "Goto" action and the closed flag, so the two cannot disagree.
        const bool canVisit = EntityUtil::CanVisitSector(sector, *Services.Lock());
        SetActionContextValue(GOTO_ACTION, ActionContext::ConvertToValid(canVisit));
        m_isClosedToPlayerModel->SetValue(!canVisit);
        m_localPlayerModel->SectorEntityModified(sector);
    } else {
        m_localPlayerModel->ResetModels();
        m_conflictModel->ResetModelValues();
        // Cleared directly instead of through NotifyConflictChange, so that unbinding a sector is
        // not announced as the end of its conflict.
        m_isInConflict = false;
        m_isHomeModel->SetValue(false);
        m_isRemoteDeploymentModel->SetValue(false);
        m_isFrontierModel->SetValue(false);
        m_isCoreModel->SetValue(false);
        Services->GetProvider<ISharedModelService>()->GetEmptyEntityModelProxy<PlanetSpaceNodeModel>("Capital",
                                                                                                     m_capitalModel);
        m_titleModel->SetEmpty();
        m_residentCountModel->SetValue(0);
        m_resourcesModel->Clear();
        // The action counts as valid without a sector; GoTo itself then answers NotHandled.
        SetActionContextValue(GOTO_ACTION, ActionContextValue::Valid);
        m_isClosedToPlayerModel->SetValue(false);
    }
    UpdateLeadershipBuffs();
    UpdateAssignedGovernorsAndPlanetCount();
}

// Points the capital proxy at the planet entity, then fills the display data of capital and tier
// from the definitions. The two sources are independent: the capital's name and image can be shown
// even when no entity for it is found.
void SectorModel::UpdateCapitalPlanetData(const Ref<RuntimeEntity>& sector) {
    const auto definition = Definition(sector);
    const String capitalTemplate = definition ? definition->CapitalSpaceNode : String();
    Ref<RuntimeEntity> capital;
    if (!capitalTemplate.IsNullOrEmpty()) {
        for (const auto& node : Services->EntityManager()->GetEntitiesWithTemplate(capitalTemplate)) {
            const auto summary = node->Current<SpaceNodeSummaryData>();
            // The definition names only a template, and nodes in several sectors may share it, so
            // the node's own sector decides. With matching nodes in sectors 7 and 9, a model bound
            // to 9 skips the first and takes the second.
            if (summary && summary->Sector.EntityId() == sector->UniqueId()) {
                capital = node;
                break;
            }
        }
    }
    const auto shared = Services->GetProvider<ISharedModelService>();
    if (capital) {
        shared->GetEntityModelProxy<PlanetSpaceNodeModel>(capital->UniqueId(), m_capitalModel);
    } else {
        // Without a match the proxy is given an empty model, so the capital of a previously bound
        // sector does not remain.
        shared->GetEmptyEntityModelProxy<PlanetSpaceNodeModel>("Capital", m_capitalModel);
    }
    // Stands after the proxy update, so that a sector without a definition still gets its capital
    // emptied.
    if (!definition) return;
    const auto definitions = Definitions();
    if (const auto capitalDefinition = definitions->TryGetDefinition(capitalTemplate)) {
        m_capitalDisplayDataModel->SetData(capitalDefinition->Current<UIDisplayData>());
    }
    if (definition->SectorTier.IsNullOrEmpty()) return;
    if (const auto tier = definitions->TryGetDefinition(definition->SectorTier)) {
        m_tierDisplayDataModel->SetData(tier->Current<UIDisplayData>());
        m_tierDisplayDataModel->SetSectorTierData(tier->Current<SectorTierData>());
    }
}

void SectorModel::UpdateIsHome() {
    if (EntityRef().IsEmpty()) return m_isHomeModel->SetValue(false);
    const auto base = Services->GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity();
    const auto summary = DataOf<SpaceNodeSummaryData>(base);
    if (!base) return;
    // Home is decided by sector, not by planet: a base on node 12 in sector 5 marks sector 5, and
    // a move to another planet there leaves the flag true.
    m_isHomeModel->SetValue(summary && summary->Sector.EntityId() == EntityRef().EntityId());
}

void SectorModel::UpdateIsRemoteDeployment() {
    // An unbound model skips the lookup. The null node then gives a null summary and the flag
    // becomes false, just as it does when the player has no deployment.
    const auto node = EntityRef().IsEmpty()
                          ? nullptr
                          : Services->GetProvider<ILocalPlayerService>()->RemoteDeploymentSpaceNodeEntity();
    const auto summary = DataOf<SpaceNodeSummaryData>(node);
    m_isRemoteDeploymentModel->SetValue(summary && summary->Sector.EntityId() == EntityRef().EntityId());
}

void SectorModel::UpdateConflictData(const Ref<RuntimeEntity>& sector) {
    m_conflictModel->UpdateConflictData(sector);
    // The list is rebuilt on each update; without clearing it, nodes would pile up and those of an
    // earlier phase would remain.
    m_spaceNodesModel->Clear();
    const auto summary = DataOf<SectorSummaryData>(sector);
    const auto conflict = summary ? summary->ConflictSummary : nullptr;
    if (conflict) {
        if (const auto& phase = conflict->CurrentConflictPhaseSummary) {
            for (const auto& poi : phase->PoiSummaries) {
                if (!poi) continue;
                auto node = Make<ConflictSpaceNodeSummaryModel>(*Services.Lock(), poi->SpaceNode.EntityId().Id());
                node->UpdateData(*poi);
                m_spaceNodesModel->Add(node);
            }
        }
        // Only a change of state is announced. If Active reads false, true, true over three
        // updates, one start message is requested, at the second.
        if (conflict->Active != m_isInConflict) {
            m_isInConflict = conflict->Active;
            NotifyConflictChange(sector, m_isInConflict);
        }
    } else if (m_isInConflict) {
        // A conflict record that has vanished altogether counts as an end too, but only if a
        // conflict was known to be running.
        m_isInConflict = false;
        NotifyConflictChange(sector, false);
    }
}

void SectorModel::NotifyConflictChange(const Ref<RuntimeEntity>& sector, bool started) {
    const auto active = Services->TryGetServiceProvider<IActiveSectorService>();
    // Messages are meant for the active sector only. The caller has already stored the new state,
    // so a conflict that starts while another sector is active is not announced later when this
    // one becomes active.
    if (!active || active->SectorId() != sector->UniqueId()) return;
    const auto messages = Services->TryGetServiceProvider<ITriggerableMessageService>();
    if (!messages) return;
    if (started) {
        messages->OnSectorConflictStart(sector);
    } else {
        messages->OnSectorConflictEnd(sector);
    }
}

void SectorModel::UpdateIsFactionCapital() {
    const auto sector = Entity();
    if (EntityRef().IsEmpty() || !sector) {
        m_isDominionCapitalModel->SetValue(false);
        m_isCommonwealthCapitalModel->SetValue(false);
        return;
    }
    const auto configs = Services->GetProvider<IFactionConfigProviderService>();
    const auto name = sector->TemplateName();
    // Capitals are recognised by template name, which each faction's configuration supplies, and
    // not by entity id.
    m_isDominionCapitalModel->SetValue(name == configs->GetFactionConfig(Faction::Dominion)->CapitalSector());
    m_isCommonwealthCapitalModel->SetValue(name == configs->GetFactionConfig(Faction::Commonwealth)->CapitalSector());
}

void SectorModel::UpdateResourceData(const Ref<RuntimeEntity>& sector) {
    m_resourcesModel->Clear();
    const auto resources = DataOf<SectorResourceInstanceData>(sector);
    if (!resources) return;
    const auto definitions = Definitions();
    const auto localization = Services->GetProvider<ILocalizationService>();
    // Each resource becomes a collection named after it, holding its display data and the
    // translated level label.
    for (const auto& [resource, level] : resources->ResourceLevel) {
        auto entry = Make<NamedModelCollection>(resource);
        entry->Add<UIDisplayDataModel>("DisplayData", definitions->FindData<UIDisplayData>(resource));
        entry->Add<StringModel>("Level", localization->Translate(LevelLabel(level)));
        m_resourcesModel->Add(entry);
    }
}

// Sets the title model and also returns the title's display name, which UpdateGovernorNameAndTitle
// uses as a text key. An empty result means that neither the sector nor the player has a faction
// to take a title from.
String SectorModel::UpdateGovernanceTitle(const Ref<RuntimeEntity>& sector) {
    const auto factionData = DataOf<FactionData>(sector);
    String faction = factionData ? factionData->Faction : String();
    // A sector that belongs to no faction shows the title that the local player's own faction
    // would use.
    if (faction.IsNullOrEmpty() || faction == Faction::None) {
        faction = Services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    }
    if (faction.IsNullOrEmpty() || faction == Faction::None) return "";

    const auto definition = Definition(sector);
    const auto type = definition ? Definitions()->FindData<SectorTypeDefinitionData>(definition->SectorType) : nullptr;
    const bool isCapital = type && type->SectorType == SectorTypeDefinitionData::SectorTypeEnum::Capital;
    const auto config = Services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig(faction);
    // A capital sector is headed by the faction leader. Other types, and a sector whose type is
    // unknown, get the governor title.
    m_titleModel->SetData(*config, isCapital ? PlayerTitleType::FactionLeader : PlayerTitleType::SectorGovernor);
    return m_titleModel->DisplayName();
}

// Runs from the governor callback, possibly well after the refresh that asked for it, so the title
// is derived again from the sector bound now.
void SectorModel::UpdateGovernorNameAndTitle(const Ref<PlayerSummaryContentsData>& summary) {
    const auto sector = Entity();
    const auto titleId = sector ? UpdateGovernanceTitle(sector) : String();
    if (titleId.IsNullOrEmpty()) return m_governorNameAndTitleModel->SetValue("");
    const auto localization = Services->GetProvider<ILocalizationService>();
    const String name = summary ? summary->DisplayName : String();
    if (name.IsNullOrEmpty()) {
        // Without a governor name the title stands alone. It is translated first and then inserted
        // into a second text as its variable.
        m_governorNameAndTitleModel->SetValue(
            localization->Translate("txt_novariable_label", {localization->Translate(titleId)}));
    } else {
        // The key is built from the title: "txt_leader" becomes "txt_leader_with_player", whose
        // text takes the name as its variable.
        m_governorNameAndTitleModel->SetValue(localization->Translate(titleId + "_with_player", {name}));
    }
}

void SectorModel::UpdateLeadershipBuffs() {
    // The personal buffs that the sector's leadership buff sets give its governor.
    const auto sector = Entity();
    const auto definition = sector ? Definition(sector) : nullptr;
    const auto templates = Services->EntityManager()->EntityTemplateProvider();
    // The definition names the buff sets and the templates resolve them, so if either is missing
    // the buffs are cleared rather than left from another sector.
    if (!definition || !templates) return m_leadershipBuffsModel->ClearValues();
    m_leadershipBuffsModel->SetValues(
        BuffUtility::GetPersonalBuffsBuffList(definition->LeadershipBuffSets, *templates));
}

void SectorModel::UpdateAssignedGovernorsAndPlanetCount() {
    // Also called when nothing is bound; the null summary then sets both counts to 0.
    const auto summary = EntityRef().IsEmpty() ? nullptr : DataOf<SectorSummaryData>(Entity());
    m_assignedGovernorsCountModel->SetValue(summary ? Counted(summary->AssignedGovernorshipCount) : 0);
    m_planetCountModel->SetValue(summary ? Counted(summary->PlanetCount) : 0);
}

// Receives the whole list, not a difference, and counts from zero each time. With rallies bound
// for sectors 5, 5 and 8, a model of sector 5 shows 2.
void SectorModel::OnRallyListUpdated(const EntityList& rallies) {
    if (!Entity()) return;
    int count = 0;
    for (const auto& rally : rallies) {
        const auto summary = rally ? rally->Current<RallySummaryData>() : nullptr;
        if (summary && summary->DestinationSectorId.EntityId() == EntityRef().EntityId()) ++count;
    }
    m_rallyCountModel->SetValue(count);
}

ActionResult SectorModel::GoTo(const DataAction&) {
    const auto sector = Entity();
    const auto fields = DisplaySource(DataOf<UIDisplayData>(sector)).DisplayFields;
    // Without a sector there is no display data and so there are no fields. This check therefore
    // also covers the use of the sector's id below.
    if (!fields) return ActionResult::NotHandled;
    const auto localization = Services->GetProvider<ILocalizationService>();
    const auto name = localization->Translate(fields->DisplayName);
    GoToUtils::GoToSectorWithConfirmation(*Services.Lock(), sector->UniqueId().Id(),
                                          localization->Translate("txt_governance_goto_sector_confirm_title", {name}),
                                          localization->Translate("txt_governance_goto_sector_confirm_body", {name}));
    // Handled means that the confirmation was requested, not that the player agreed to go.
    return ActionResult::Handled;
}

}  // namespace Brask
