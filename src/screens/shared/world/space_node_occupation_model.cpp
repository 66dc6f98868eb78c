/*
 * Turns the state of one space node into values the UI binds to: how far each side has occupied
 * it, which side is gaining, and which faction holds it. The occupation model watches the node
 * and, where occupation is allowed, its sector; the sector decides whether the conflict is active
 * and the node supplies the points. Each node update writes shares from the points first and then
 * corrects the ratios for an inactive conflict, so that order matters. Further down, a per-node
 * faction model supplies faction, colour, background, name and combat flag, and a status model
 * keeps a list of these in step with the nodes a sector processor reports.
 */
#include "screens/shared/world/space_node_occupation_model.h"

#include "components/definitions/faction.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/messages/conflicts.h"
#include "components/messages/sectors.h"
#include "components/runtime/space_node_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/sectors/sector_processors.h"
#include "screens/shared/profile/models/faction_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

SpaceNodeOccupationModel::SpaceNodeOccupationModel(IServiceContext& services, String collectionName)
    : NamedModelCollection(std::move(collectionName)),
      m_services(&services),
      m_localizationService(services.GetProvider<ILocalizationService>()) {
    CorrectRatiosIfDisabled();
}

// The setters look these models up by name and type and use the result unchecked, so a name or
// type changed here has to change in SetPercentage, SetRatio, SetTrending and
// SetFactionTrendingValues too.
Ref<NamedModelCollection> SpaceNodeOccupationModel::MakeSide(String name) {
    auto side = Make<NamedModelCollection>(std::move(name));
    side->Add<StringModel>("Percentage", "0%");
    side->Add<FloatModel>("Ratio", 0.0f);
    side->Add<BoolModel>("Trending", false);
    side->Add<FloatModel>("Intensity", 0.0f);
    return side;
}

// Works from the stored ids and leaves them set, so it has to run before they are overwritten.
// Does nothing once the service context or its entity manager is gone, which can be the case
// during disposal.
void SpaceNodeOccupationModel::Unwatch() {
    const auto services = m_services.Lock();
    const auto entities = services ? services->EntityManager() : nullptr;
    if (!entities) return;
    if (!m_spaceNodeEntityId.IsEmpty()) entities->UnwatchEntity(m_spaceNodeEntityId, this);
    if (!m_sectorEntityId.IsEmpty()) entities->UnwatchEntity(m_sectorEntityId, this);
}

// Moves the watches from the old node and sector to the new ones. Passing the node already shown
// changes nothing, so it is not watched twice; passing null drops both watches and clears the ids
// but leaves the displayed values as they were.
void SpaceNodeOccupationModel::SetSpaceNodeEntity(const Ref<RuntimeEntity>& spaceNodeEntity) {
    if (spaceNodeEntity && spaceNodeEntity->UniqueId() == m_spaceNodeEntityId) return;
    Unwatch();
    // A disposed model takes the same path as a null node, so no watch is started that OnDispose
    // would no longer remove.
    if (!spaceNodeEntity || IsDisposed()) {
        m_spaceNodeEntityId = EntityId();
        m_sectorEntityId = EntityId();
        return;
    }
    const auto services = m_services.Lock();
    const auto entities = services->EntityManager();
    m_spaceNodeEntityId = spaceNodeEntity->UniqueId();
    const auto summary = spaceNodeEntity->Current<SpaceNodeSummaryData>();
    m_sectorEntityId = summary ? summary->Sector.EntityId() : EntityId();
    const auto definition = spaceNodeEntity->Current<SpaceNodeDefinitionData>();
    const auto nodeData =
        definition ? services->GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr;
    if (nodeData && nodeData->OccupationAllowed()) {
        // The sector comes before the node because it sets the enabled flag, which the node update
        // below reads when it corrects the ratios.
        if (const auto sector = entities->GetEntity(m_sectorEntityId)) OnSectorUpdated(sector);
        if (!m_sectorEntityId.IsEmpty()) entities->WatchEntity(m_sectorEntityId, this);
    } else {
        m_enabledModel->SetValue(false);
        // This sector is not watched, so its id is cleared to keep Unwatch and
        // WatchedEntityModified from treating it as if it were.
        m_sectorEntityId = EntityId();
    }
    OnSpaceNodeUpdated(spaceNodeEntity);
    entities->WatchEntity(m_spaceNodeEntityId, this);
}

void SpaceNodeOccupationModel::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    if (entity->UniqueId() == m_spaceNodeEntityId) {
        OnSpaceNodeUpdated(entity);
    } else if (entity->UniqueId() == m_sectorEntityId) {
        OnSectorUpdated(entity);
    }
}

// Losing either the node or the sector ends the watching of both.
void SpaceNodeOccupationModel::WatchedEntityDestroyed(const Ref<RuntimeEntity>&) {
    SetSpaceNodeEntity(nullptr);
}

void SpaceNodeOccupationModel::OnDispose() {
    NamedModelCollection::OnDispose();
    Unwatch();
}

// A missing sector summary or conflict summary counts as an inactive conflict.
void SpaceNodeOccupationModel::OnSectorUpdated(const Ref<RuntimeEntity>& sectorEntity) {
    const auto summary = sectorEntity->Current<SectorSummaryData>();
    m_enabledModel->SetValue(summary && summary->ConflictSummary && summary->ConflictSummary->Active);
    CorrectRatiosIfDisabled();
}

void SpaceNodeOccupationModel::OnSpaceNodeUpdated(const Ref<RuntimeEntity>& spaceNodeEntity) {
    if (!spaceNodeEntity->ContainsData<SpaceNodeSummaryData>()) return;
    const auto services = m_services.Lock();
    const auto localPlayer = services->GetProvider<ILocalPlayerService>();
    CalculatePercentages(*spaceNodeEntity, localPlayer->PlayerFaction(), localPlayer->OpposingFaction(),
                         services->GetProvider<ISharedConstantsService>()->TotalOccupationPoints(), *this);
    // Has to follow CalculatePercentages, which writes the ratios from the points and would
    // overwrite the correction.
    CorrectRatiosIfDisabled();
    SetFactionTrendingValues(*spaceNodeEntity);
}

// Rounds one share and derives the other from it, so the pair adds up to 100. If the first share
// rounds up, it leads: 2 and 1 of 3 give 66.67, shown as 67, and the second becomes 33. Otherwise
// the second share is rounded and the first is the remainder: 1 and 2 of 3 give 33.33, which
// rounds down, so the second becomes 67 and the first 33.
std::pair<int, int> SpaceNodeOccupationModel::ConvertToPercentages(float value1, float value2, float total) {
    // A total of 0 would make both shares not-a-number; it counts as no points, so the first side shows 100.
    const auto share = [&](float value) { return total == 0 ? 0.0f : value / total * 100.0f; };
    const float first = share(value1);
    const float rounded = RoundHalfEven(first);
    if (rounded > first) return {ToInt(rounded), 100 - ToInt(rounded)};
    const int second = ToInt(RoundHalfEven(share(value2)));
    return {100 - second, second};
}

// Leaves the model untouched for an entity without node definition data. A side with no entry in
// the summary, or a node with no summary, counts as 0 points; if a faction is listed twice, the
// last entry wins.
void SpaceNodeOccupationModel::CalculatePercentages(const RuntimeEntity& spaceNode, std::string_view allyFaction,
                                                    std::string_view opposingFaction, int totalPoints,
                                                    SpaceNodeOccupationModel& model) {
    if (!spaceNode.ContainsData<SpaceNodeDefinitionData>()) return;
    const auto summary = spaceNode.Current<SpaceNodeSummaryData>();
    int allyPoints = 0, opposingPoints = 0;
    if (summary) {
        for (const auto& entry : summary->OccupationPoints) {
            if (!entry) continue;
            if (entry->Faction == allyFaction) {
                allyPoints = entry->Points;
            } else if (entry->Faction == opposingFaction) {
                opposingPoints = entry->Points;
            }
        }
    }
    const auto total = static_cast<float>(totalPoints);
    const auto [allyPercentage, opposingPercentage] =
        ConvertToPercentages(static_cast<float>(allyPoints), static_cast<float>(opposingPoints), total);
    // A total of 0 shows shares of 0, not not-a-number.
    const auto ratio = [&](int points) { return totalPoints == 0 ? 0.0f : static_cast<float>(points) / total; };
    model.SetAllyPercentage(allyPercentage);
    model.SetAllyRatio(ratio(allyPoints));
    model.SetOpposingPercentage(opposingPercentage);
    model.SetOpposingRatio(ratio(opposingPoints));
}

// While the conflict is inactive, ownership replaces points in the ratios: a node held by the
// player's faction shows 1 to 0 even if its points gave 0.2. Only the ratios change, not the
// percentages. A node held by neither side keeps the ratios it has.
void SpaceNodeOccupationModel::CorrectRatiosIfDisabled() {
    if (m_enabledModel->AsBool() || m_spaceNodeEntityId.IsEmpty()) return;
    const auto services = m_services.Lock();
    const auto node = services ? services->EntityManager()->GetEntity(m_spaceNodeEntityId) : nullptr;
    const auto faction = node ? node->Current<FactionData>() : nullptr;
    if (!faction) return;
    const auto localPlayer = services->GetProvider<ILocalPlayerService>();
    if (faction->Faction == localPlayer->PlayerFaction()) {
        SetAllyRatio(1);
        SetOpposingRatio(0);
    } else if (faction->Faction == localPlayer->OpposingFaction()) {
        SetOpposingRatio(1);
        SetAllyRatio(0);
    }
}

// The main trend names one faction and the rival trend covers the other side, so they are assigned
// to ally and opposing by whether the main one is the player's. With no main trend, neither side
// is trending, and the intensities keep their last values.
void SpaceNodeOccupationModel::SetFactionTrendingValues(const RuntimeEntity& spaceNodeEntity) {
    const auto summary = spaceNodeEntity.Current<SpaceNodeSummaryData>();
    const auto trend = summary ? summary->OccupationPointsTrend : nullptr;
    if (!trend || trend->Faction == Faction::None) {
        SetAllyTrending(false);
        SetOpposingTrending(false);
        return;
    }
    const auto rival = summary->RivalOccupationPointsTrend;
    const bool ours = trend->Faction == m_services->GetProvider<ILocalPlayerService>()->PlayerFaction();
    const auto& allyTrend = ours ? trend : rival;
    const auto& opposingTrend = ours ? rival : trend;
    const auto apply = [&](const Ref<OccupationPointsTrendData>& side, NamedModelCollection& model, bool& cached) {
        const bool trending = side && side->Faction != Faction::None;
        SetTrending(cached, model, trending);
        // The rival trend may be null; that side then stops trending but keeps its last intensity.
        if (side) model.TryGetModel<FloatModel>("Intensity")->SetValue(side->Intensity);
    };
    apply(allyTrend, *m_allyModel, m_allyTrending);
    apply(opposingTrend, *m_opposingModel, m_opposingTrending);
}

void SpaceNodeOccupationModel::SetPercentage(int& cached, NamedModelCollection& side, int value) {
    // An unchanged value skips the translation as well as the model update.
    if (cached == value) return;
    cached = value;
    side.TryGetModel<StringModel>("Percentage")
        ->SetValue(m_localizationService->Translate(PERCENTAGE_STRING_ID, {value}));
}

void SpaceNodeOccupationModel::SetRatio(float& cached, NamedModelCollection& side, float value) {
    if (Approximately(cached, value)) return;
    cached = value;
    side.TryGetModel<FloatModel>("Ratio")->SetValue(value);
}

void SpaceNodeOccupationModel::SetTrending(bool& cached, NamedModelCollection& side, bool value) {
    cached = value;
    side.TryGetModel<BoolModel>("Trending")->SetValue(value);
}

}  // namespace Brask

namespace Brask {
namespace {

struct FactionLook {
    const char* Faction;
    Engine::Color Color;
    const char* Background;
};

// The colours of the galaxy map's legend, where red means a sector that is fought over: a planet that a side holds
// takes its side's colour, as its sectors do.
constexpr FactionLook FactionLooks[] = {
    {Faction::Commonwealth, {0x43 / 255.0f, 0xc1 / 255.0f, 0xb5 / 255.0f, 1}, "sym_FactionContainer_cmw"},
    {Faction::Dominion, {0xd9 / 255.0f, 0xa4 / 255.0f, 0x41 / 255.0f, 1}, "sym_FactionContainer_dom"},
    {Faction::None, {0x8c / 255.0f, 0x96 / 255.0f, 0xab / 255.0f, 1}, "sym_FactionContainer"},
};

// Throws for a faction without a row in FactionLooks, so a new faction needs a row before any node
// can show it.
const FactionLook& LookOf(std::string_view faction) {
    for (const auto& look : FactionLooks) {
        if (faction == look.Faction) return look;
    }
    throw KeyNotFoundError(fmt::format("No look for the faction {}.", faction));
}

Ref<UIImageSetData> Background(const FactionLook& look) {
    auto images = Make<UIImageSetData>();
    images->Images = {{UIImageType::Default, look.Background}};
    return images;
}

}  // namespace

SpaceNodeFactionModel::SpaceNodeFactionModel(IServiceContext& services, String collectionName)
    : EntityListenerModel(services, std::move(collectionName)) {
    m_factionModel = Add<ProxyModel>("Faction");
    m_colorModel = Add<ColorModel>("Color", LookOf(Faction::None).Color);
    m_combatExistsModel = Add<BoolModel>("CombatExists", false);
    m_backgroundModel = Add<UIDisplayDataImageModel>("Background", Background(LookOf(Faction::None)));
    // The node's own name, so that a list of who holds what tells the planets of one faction apart.
    m_nameModel = Add<StringModel>("Name", "", true);
    // Runs last because it writes to the faction, colour and background models added above.
    ShowFaction(Faction::None);
}

// A faction without a config leaves the proxy pointing at nothing, but its colour and background
// still come from FactionLooks.
void SpaceNodeFactionModel::ShowFaction(const String& faction) {
    const auto config = Services->GetProvider<IFactionConfigProviderService>()->GetFactionConfig(faction);
    m_factionModel->ChangeReferencedModel(config ? config->Model() : nullptr);
    const auto& look = LookOf(faction);
    m_colorModel->SetValue(look.Color);
    m_backgroundModel->SetValues(Background(look));
}

// Without an entity everything returns to the neutral look with no name and no combat. An entity
// without faction data is shown as held by no faction.
void SpaceNodeFactionModel::UpdateInternalModels() {
    const auto entity = Entity();
    if (!entity) {
        ShowFaction(Faction::None);
        m_combatExistsModel->SetValue(false);
        m_nameModel->SetValue("");
        return;
    }
    const DisplaySource display(entity->Current<UIDisplayData>());
    m_nameModel->SetValue(display.DisplayFields ? display.DisplayFields->DisplayName : String(""));
    const auto faction = entity->Current<FactionData>();
    ShowFaction(faction ? faction->Faction : String(Faction::None));
    if (const auto summary = entity->Current<SpaceNodeSummaryData>())
        m_combatExistsModel->SetValue(summary->BattleActive);
}

OccupationStatusModel::OccupationStatusModel(String collectionName, EntityId sectorId, IServiceContext& services)
    : NamedModelCollection(std::move(collectionName)), m_services(&services) {
    m_processor = Make<OccupiableSpaceNodeProcessor>(services, std::move(sectorId));
    m_processor->Initialize();
    services.EntityManager()->AddProcessor(m_processor);
    m_processor->OnChange.Add(Bind(this, &OccupationStatusModel::OnChange));
    // The processor may already hold nodes from before the subscription, so the list is filled
    // from them once by hand.
    OnChange(m_processor->OccupiablePois());
}

// Applies only the differences, so the models of nodes that stay are kept. m_displayedPois and
// m_statusesModel run in parallel by index and must change together. With A, B, C displayed and B,
// D, C reported, A is removed and D appended, giving B, C, D: the order is that of arrival, not of
// the reported list.
void OccupationStatusModel::OnChange(const EntityList& occupiablePois) {
    for (int i = 0; i < CountOf(m_displayedPois);) {
        if (Contains(occupiablePois, m_displayedPois[i])) {
            ++i;
            continue;
        }
        // The index stays put after a removal because the next node has moved into this place.
        m_displayedPois.erase(m_displayedPois.begin() + i);
        m_statusesModel->RemoveAt(i);
    }
    for (const auto& poi : occupiablePois) {
        if (Contains(m_displayedPois, poi)) continue;
        m_displayedPois.push_back(poi);
        auto status = Make<SpaceNodeFactionModel>(*m_services.Lock(), "");
        status->SetEntity(poi);
        m_statusesModel->Add(status);
    }
}

void OccupationStatusModel::OnDispose() {
    if (m_processor) {
        // The handler is removed before the displayed list is cleared, so a late change cannot
        // fill it again. Clearing the processor makes a second call skip this block.
        m_processor->OnChange.Remove(Bind(this, &OccupationStatusModel::OnChange));
        if (const auto services = m_services.Lock()) services->EntityManager()->RemoveProcessor(m_processor);
        m_processor = nullptr;
    }
    m_displayedPois.clear();
    NamedModelCollection::OnDispose();
}

}  // namespace Brask
