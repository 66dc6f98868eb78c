/*
 * Builds the rows that governance screens bind to, one kind for planets and one for sectors, both
 * resting on a proxy to the shared model of their sector. A key is looked up in the row first and
 * then in the sector, so a value the row adds under a sector's key hides the sector's value.
 * Planet rows create their child models once and then rewrite the values from each summary they
 * are handed. Sector rows work out their flags and title in the constructor, and the tree variant
 * adds a collapsed state kept in step with its tree node.
 */
#include "screens/governance/governable_models.h"

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/conflicts.h"
#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/format.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/server_time_util.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/buff_utility.h"
#include "screens/shared/governance/current_governor_data_provider.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/shared/world/sector_model.h"

namespace Brask {
namespace {

// Summary counts may be unset, and an unset one is shown as 0 instead of its raw marker value.
int CountOrZero(int32_t value) {
    return IsSet(value) ? value : 0;
}

/// The faction a row is shown under: its own, or the local player's where it has none.
String ShownFaction(String faction, IServiceContext& services) {
    // The literal "None" counts as no faction, just like an empty name, so both fall back to the
    // local player's faction.
    if (faction.IsNullOrEmpty() || faction == "None") {
        faction = services.GetProvider<ILocalPlayerService>()->PlayerFaction();
    }
    return faction;
}

// Matches the capital of either faction, whoever holds the sector now; a caller that cares about
// ownership has to check the sector's faction separately.
bool IsCapitalSectorTemplate(const String& templateName, IServiceContext& services) {
    const auto factions = services.GetProvider<IFactionConfigProviderService>();
    return templateName == factions->Dominion()->CapitalSector() ||
           templateName == factions->Commonwealth()->CapitalSector();
}

}  // namespace

// GovernableModel

GovernableModel::GovernableModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity)
    : NamedModelCollection(std::move(name)),
      m_services(&services),
      m_sharedModels(services.GetProvider<ISharedModelService>()),
      m_sectorEntity(sectorEntity) {
    // With no entity the proxy is the empty sector model, not null, so a placeholder row goes
    // through the same lookups as a real one.
    m_sectorModelProxy = sectorEntity
                             ? m_sharedModels->GetEntityModelProxy<SectorModel>("Sector", sectorEntity->UniqueId())
                             : m_sharedModels->GetEmptyEntityModelProxy<SectorModel>("Sector");
    AddModel(m_sectorModelProxy);
}

Ref<ModelBase> GovernableModel::FindModel(const UIDataKey& key, const ModelQuery& query) {
    // The row's own models win. This order lets a planet row answer "PlanetCount" with its own 0
    // although its sector has a value under the same key.
    if (auto own = NamedModelCollection::FindModel(key, query)) return own;
    return m_sectorModelProxy ? m_sectorModelProxy->FindModel(key, query) : nullptr;
}

// Reads the sector's model directly, past the row's own keys, so a flag of the same name added to
// the row cannot mask it. A missing proxy or flag reads as false.
bool GovernableModel::SectorFlag(std::string_view key) {
    const auto flag = m_sectorModelProxy ? m_sectorModelProxy->TryGetModel<BoolModel>(key) : nullptr;
    return flag && flag->AsBool();
}

bool GovernableModel::IsOppositionHomeSector() {
    const auto faction = Services().GetProvider<ILocalPlayerService>()->PlayerFaction();
    // A Dominion player is tested against the Commonwealth capital. Any other faction name, an
    // empty one included, is tested against the Dominion capital.
    return SectorFlag(faction == "Dominion" ? "IsCommonwealthCapital" : "IsDominionCapital");
}

// GovernablePlanetModel

GovernablePlanetModel::GovernablePlanetModel(String name, IServiceContext& services,
                                             const Ref<RuntimeEntity>& sectorEntity,
                                             const Ref<SpaceNodeGovernanceSummaryData>& summary)
    : GovernableModel(std::move(name), services, sectorEntity) {
    if (!summary) throw ArgumentError("A governable planet needs its governance summary");
    SpaceNodeEntityId = summary->SpaceNodeEntityId.EntityId();
    const auto templates = services.EntityManager()->EntityTemplateProvider();
    // The template stays null when there is no template provider or the summary names no template;
    // CreateModels then leaves out the display data and the buffs.
    SpaceNodeTemplate =
        templates && !summary->TemplateName.IsNullOrEmpty() ? templates->GetTemplate(summary->TemplateName) : nullptr;
    // The models must exist before the first update, because UpdateModels writes through the
    // member references without checking them.
    CreateModels();
    UpdateModels(summary);
}

void GovernablePlanetModel::CreateModels() {
    Add<StringModel>("TemplateType", "Planet");
    Add<BoolModel>("IsPlanet", true);
    Add<BoolModel>("IsSector", false);
    Add<BoolModel>("IsOppositionHomeSector", IsOppositionHomeSector());
    m_offerPending = Add<BoolModel>("OfferPending", false);
    m_offerPendingPlayer = AddModel(SharedModels().GetEmptyPlayerModelProxy("OfferPendingPlayer"));
    m_offerPendingTime = Add<LongModel>("OfferPendingTime", 0);
    const auto governor = Add<NamedModelCollection>("Governor");
    m_governor = governor->AddModel(SharedModels().GetEmptyPlayerModelProxy("Governor"));
    m_contributionModel = governor->Add<StringModel>("Contribution", "");
    // Both capital flags are fixed at false here so that lookups stop at the planet row; otherwise
    // a planet in a capital sector would be answered with the sector's true.
    Add<BoolModel>("IsDominionCapital", false);
    Add<BoolModel>("IsCommonwealthCapital", false);
    const auto conflict = Add<ProxyModel>("Conflict");
    const auto& sector = m_sectorModelProxy->ReferencedModel();
    // The sector's conflict model is picked up once, when the row is made; UpdateModels does not
    // point this proxy anywhere else. Without a sector model or a conflict the proxy refers to
    // nothing.
    conflict->ChangeReferencedModel(sector ? sector->TryGetModel<ModelBase>("Conflict") : nullptr);
    m_isHome = Add<BoolModel>("IsHome", false);
    if (SpaceNodeTemplate) {
        const auto display = SpaceNodeTemplate->Current<UIDisplayData>();
        AddModel(Make<UIDisplayDataModel>("DisplayData", DisplaySource(display), Services()));
        // The leadership buffs come from the template's definition, not from the summary, so later
        // updates leave them alone.
        if (const auto definition = SpaceNodeTemplate->Current<SpaceNodeDefinitionData>()) {
            const auto templates = Services().EntityManager()->EntityTemplateProvider();
            AddModel(BuffUtility::GetPersonalBuffsBuffSetModel(definition->LeadershipBuffSets, Services(), *templates));
        }
    }
    m_residentCount = Add<IntModel>("ResidentCount", 0);
    // The two counts, the empty "Planets" list and the false "HasViewableEvent" give a planet row
    // the same keys as a sector row, with neutral values that hide those of the sector.
    Add<IntModel>("PlanetCount", 0);
    Add<IntModel>("AssignedGovernorsCount", 0);
    m_factionModel = Add<ProxyModel>("Faction");
    Add<ListModelCollection>("Planets");
    m_positionName = Add<StringModel>("PositionName", "", true);
    Add<BoolModel>("HasViewableEvent", false);
}

void GovernablePlanetModel::UpdateModels(const Ref<SpaceNodeGovernanceSummaryData>& summary) {
    // A null summary leaves the row showing what it had.
    if (!summary) return;
    const auto& offer = summary->PendingOffer;
    // An offer without a receiving player is treated as no offer, since there would be nobody to
    // show it for.
    if (!offer || offer->ReceivingPlayerId.EntityId().IsEmpty()) {
        m_offerPending->SetValue(false);
        SharedModels().GetEmptyPlayerModelProxy("OfferPendingPlayer", m_offerPendingPlayer);
        m_offerPendingTime->SetValue(0);
        // An expiry of 0 lies before the current server time, so the check in UpdatePendingOffer
        // treats a row without an offer as expired and keeps the flag false.
        m_offerExpiry = 0;
    } else {
        m_offerPending->SetValue(true);
        SharedModels().GetPlayerModelProxy(offer->ReceivingPlayerId.EntityId(), m_offerPendingPlayer);
        m_offerExpiry = offer->ExpiresAt;
        m_offerPendingTime->SetValue(m_offerExpiry);
    }
    // Runs after the flag and expiry are set, so an offer that has already lapsed when the summary
    // arrives is not left marked as pending.
    UpdatePendingOffer();

    if (summary->GovernorEntityId.EntityId().IsEmpty()) {
        SharedModels().GetEmptyPlayerModelProxy("Governor", m_governor);
    } else {
        SharedModels().GetPlayerModelProxy(summary->GovernorEntityId.EntityId(), m_governor);
    }
    m_contributionModel->SetValue(Format("{0}", CountOrZero(summary->GovernorContribution)));

    const auto player = Services().GetProvider<ILocalPlayerService>();
    m_isHome->SetValue(player->BaseSpaceNodeEntityRef().EntityId().Id() == summary->SpaceNodeEntityId.EntityId().Id());
    m_residentCount->SetValue(CountOrZero(summary->ResidentCount));

    // A planet without a faction takes its faction model and governor title from the local
    // player's faction. If no config is found, the model is cleared and the title is empty.
    const auto config = Services().GetProvider<IFactionConfigProviderService>()->GetFactionConfig(
        ShownFaction(summary->Faction, Services()));
    m_factionModel->ChangeReferencedModel(config ? config->Model() : nullptr);
    m_positionName->SetValue(config ? config->GetPlayerTitleDisplayName(PlayerTitleType::PlanetGovernor) : String());
}

// The comparison is strict: an offer expiring at 1000 still stands at server time 1000 and is
// expired at 1001.
bool GovernablePlanetModel::IsPendingOfferExpired() const {
    return m_offerExpiry < ServerTimeUtil::Instance().ServerTimeMillis();
}

void GovernablePlanetModel::UpdatePendingOffer() {
    // Only the flag changes here; the offered player and the expiry time stay in their models
    // until the next summary replaces them.
    if (IsPendingOfferExpired()) m_offerPending->SetValue(false);
}

// GovernableSectorModel

GovernableSectorModel::GovernableSectorModel(String name, IServiceContext& services,
                                             const Ref<RuntimeEntity>& sectorEntity)
    : GovernableModel(std::move(name), services, sectorEntity), PlanetModels(Make<ListModelCollection>("Planets")) {
    Add<BoolModel>("IsPlanet", false);
    Add<BoolModel>("IsSector", true);
    Add<BoolModel>("IsOppositionHomeSector", IsOppositionHomeSector());
    Add<BoolModel>("OfferPending", false);
    AddModel(SharedModels().GetEmptyPlayerModelProxy("OfferPendingPlayer"));
    Add<LongModel>("OfferPendingTime", 0);
    AddModel(PlanetModels);
    // These three calls read the sector proxy and entity set up by the base constructor, and their
    // results are stored as plain values that do not follow later sector changes.
    Add<BoolModel>("IsSelectedSectorGovernor", IsSelectedSectorGovernor());
    Add<IntModel>("VacantTitles", GetVacantTitlesCount());
    Add<BoolModel>("HasViewableEvent", HasViewableEvent());

    String title;
    if (sectorEntity) {
        const auto factionData = sectorEntity->Current<FactionData>();
        // A sector without faction data passes an empty name, which ShownFaction turns into the
        // local player's faction.
        const auto config = services.GetProvider<IFactionConfigProviderService>()->GetFactionConfig(
            ShownFaction(factionData ? factionData->Faction : String(), services));
        if (config) {
            // The holder of a capital sector bears the faction leader's title, and the holder of
            // any other sector the sector governor's. The title stays empty without an entity or a
            // config.
            title = config->GetPlayerTitleDisplayName(IsCapitalSectorTemplate(sectorEntity->TemplateName(), services)
                                                          ? PlayerTitleType::FactionLeader
                                                          : PlayerTitleType::SectorGovernor);
        }
    }
    Add<StringModel>("PositionName", title, true);
    m_sectorResidentCount = Add<IntModel>("ResidentCount", 0);
}

// Leaves out "IsSelectedSectorGovernor" and "VacantTitles", so a lookup of either falls through to
// the empty sector model.
GovernableSectorModel::GovernableSectorModel(String name, IServiceContext& services)
    : GovernableModel(std::move(name), services, nullptr), PlanetModels(Make<ListModelCollection>("Planets")) {
    Add<BoolModel>("IsPlanet", false);
    Add<BoolModel>("IsSector", true);
    Add<BoolModel>("IsOppositionHomeSector", false);
    Add<BoolModel>("OfferPending", false);
    AddModel(SharedModels().GetEmptyPlayerModelProxy("OfferPendingPlayer"));
    Add<LongModel>("OfferPendingTime", 0);
    Add<StringModel>("PositionName", "");
    Add<BoolModel>("HasViewableEvent", false);
    AddModel(PlanetModels);
    m_sectorResidentCount = Add<IntModel>("ResidentCount", 0);
}

bool GovernableSectorModel::IsSelectedSectorGovernor() {
    const auto governor =
        m_sectorModelProxy ? m_sectorModelProxy->TryGetModel<CurrentSectorGovernorDataProvider>("Governor") : nullptr;
    if (!governor) return false;
    return governor->Info.Governor.EntityId() == Services().GetProvider<ILocalPlayerService>()->LocalPlayerId();
}

// Vacant titles are the sector's planets minus its assigned governors: 5 planets with 3 assigned
// give 2. If either count is missing the result is 0, not a partial figure.
int GovernableSectorModel::GetVacantTitlesCount() {
    if (!m_sectorModelProxy) return 0;
    const auto planets = m_sectorModelProxy->TryGetModel<IntModel>("PlanetCount");
    const auto assigned = m_sectorModelProxy->TryGetModel<IntModel>("AssignedGovernorsCount");
    if (!planets || !assigned) return 0;
    return planets->Get() - assigned->Get();
}

bool GovernableSectorModel::HasViewableEvent() {
    if (!m_sectorEntity) return false;
    const auto summary = m_sectorEntity->Current<SectorSummaryData>();
    // An active conflict can be viewed whichever faction holds the sector, so it is tested before
    // the faction check below.
    if (summary && summary->ConflictSummary && summary->ConflictSummary->Active) return true;
    const auto faction = m_sectorEntity->Current<FactionData>();
    if (!faction || faction->Faction != Services().GetProvider<ILocalPlayerService>()->PlayerFaction()) return false;
    // From here on the sector belongs to the player's faction. A capital always has something to
    // view; any other sector needs a leadership event in its summary.
    if (IsCapitalSectorTemplate(m_sectorEntity->TemplateName(), Services())) return true;
    return summary && summary->SLESummary;
}

void GovernableSectorModel::SetResidentCount(int count) {
    m_sectorResidentCount->SetValue(count);
}

// TreeGovernableSectorModel

TreeGovernableSectorModel::TreeGovernableSectorModel(String name, IServiceContext& services,
                                                     const Ref<RuntimeEntity>& sectorEntity)
    : GovernableSectorModel(std::move(name), services, sectorEntity) {
    // Rows start collapsed. Only the model is set, since the list assigns TreeNode after
    // construction.
    m_isCollapsedModel = Add<BoolModel>("IsCollapsed", true);
}

TreeGovernableSectorModel::TreeGovernableSectorModel(String name, IServiceContext& services)
    : GovernableSectorModel(std::move(name), services) {
    m_isCollapsedModel = Add<BoolModel>("IsCollapsed", true);
}

void TreeGovernableSectorModel::OnDispose() {
    // Row and node refer to each other, so the link is cut before the base class tears down the
    // models.
    TreeNode = nullptr;
    GovernableSectorModel::OnDispose();
}

void TreeGovernableSectorModel::SetIsCollapsed(bool collapsed) {
    // The node stores the opposite sense, so collapsing passes false to SetIsExpanded. Before the
    // list has set a node, only the model changes.
    if (TreeNode) TreeNode->SetIsExpanded(!collapsed);
    m_isCollapsedModel->SetValue(collapsed);
}

}  // namespace Brask
