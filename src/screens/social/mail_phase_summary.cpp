// The summary of one phase of a sector conflict, as its mail shows it: scores, the leading alliances of both
// factions, and the beachheads of the sector and of the phase.
#include <cmath>

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/presentation.h"
#include "components/messages/event_mail.h"
#include "components/messages/leaderboards.h"
#include "components/messages/mail.h"
#include "components/runtime/space_node_data.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "screens/social/mail_entity_model_utils.h"
#include "services/game/world/space_node_data_service.h"

namespace Brask {

namespace {

constexpr const char* CONFLICT_LEADERS = "txt_conflict_mail_conflict_leaders";

// Gives null for an empty name or when no template provider exists, so callers must cope with a
// planet or sector that has no display data.
Ref<UIDisplayData> DisplayOf(IServiceContext& services, const String& templateName) {
    const auto templates = services.EntityManager()->EntityTemplateProvider();
    return templateName.IsNullOrEmpty() || !templates ? nullptr : templates->FindData<UIDisplayData>(templateName);
}

/// The label of a faction's own leaders, when that faction lost the phase.
String FactionLeadersLabel(bool dominion) {
    return dominion ? "txt_btn_governancehub_leaders_dom" : "txt_btn_governancehub_leaders_cmw";
}

bool Contains(const std::vector<String>& names, const String& name) {
    return std::ranges::find(names, name) != names.end();
}

// Builds the model of one planet. `position` is the zero-based place in the caller's list, and the
// planet's template name becomes the model's own name, which `BeachheadComparer` later sorts by.
Ref<BeachheadModel> Beachhead(IServiceContext& services, const ConflictPhaseSummaryMailData& summary,
                              const String& planet, int threshold, int position) {
    // The mail names no owner per planet, so it is derived: a planet in `TotalBeachheads` belongs
    // to the attackers, any other to their opponents. If Dominion attacks, a planet missing from
    // that list is shown as held by the opposing faction.
    const bool established = Contains(summary.TotalBeachheads, planet);
    const String owner = established ? summary.AttackingFaction : Faction::GetOpposingFaction(summary.AttackingFaction);
    auto model = Make<BeachheadModel>(planet);
    // Positions count from zero and `BeachheadsRequired` from one, so a requirement of 3 marks the
    // planet at position 2. A requirement of 0 marks none.
    model->UpdateModels(DisplayOf(services, planet), threshold, established, owner,
                        summary.BeachheadsRequired == position + 1);
    return model;
}

}  // namespace

// The child models are created once with neutral values, and `UpdateModels` changes only what they
// hold. Views find them by these names, so renaming one breaks its bindings.
BeachheadModel::BeachheadModel(String name) : ModelBase(std::move(name)) {
    m_displayData = AddModel(Make<UIDisplayDataModel>("DisplayData"));
    m_threshold = Add<IntModel>("Threshold", 0);
    m_isEstablished = Add<BoolModel>("IsEstablished", false);
    m_isCommonwealth = Add<BoolModel>("IsCommonwealth", false);
    m_isDominion = Add<BoolModel>("IsDominion", false);
    m_winningThreshold = Add<BoolModel>("WinningThreshold", false);
}

// Sets every child on each call, so nothing remains from a planet shown before. Missing display
// data empties that child explicitly for the same reason.
void BeachheadModel::UpdateModels(const Ref<UIDisplayData>& uiDisplayData, int threshold, bool isEstablished,
                                  std::string_view owningFaction, bool winningThreshold) {
    if (uiDisplayData)
        m_displayData->SetData(uiDisplayData);
    else
        m_displayData->SetEmpty();
    m_threshold->SetValue(threshold);
    m_isEstablished->SetValue(isEstablished);
    // The two flags are tested separately rather than as opposites, so an owner that is neither
    // faction leaves both false.
    m_isCommonwealth->SetValue(owningFaction == Faction::Commonwealth);
    m_isDominion->SetValue(owningFaction == Faction::Dominion);
    m_winningThreshold->SetValue(winningThreshold);
}

String MailEntityModelUtils::LocalizedFactionTextKey(std::string_view faction) {
    return Faction::IsDominion(faction) ? "txt_galactic_dominion" : "txt_new_commonwealth";
}

int MailEntityModelUtils::BeachheadComparer::Compare(const Ref<BeachheadModel>& a, const Ref<BeachheadModel>& b) const {
    // A negative result puts `a` first. The names are compared only when both planets are
    // established or both are not, so an established planet precedes the others whatever its name.
    if (a->IsEstablished() != b->IsEstablished()) return a->IsEstablished() ? -1 : 1;
    return ReaderCulture.Compare(a->Name().Str(), b->Name().Str());
}

// Adds a fixed number of cards however many entries there are, so the view can rely on the row
// count. With two entries, the cards carry counts 1, 2 and 0, and the third is marked empty. Null
// leaderboard data gives three empty cards.
void MailEntityModelUtils::BuildPhaseLeaderboardCards(NamedModelCollection& containingModel,
                                                      const Ref<LeaderboardPlayerViewData>& leaderboardData,
                                                      ISharedModelService& sharedModelService, bool isOpposing) {
    auto cards = containingModel.Add<ListModelCollection>(isOpposing ? "OpposingLeaderboard" : "LocalLeaderboard");
    // Both branches yield a temporary vector, so this holds a copy of the entries, and binding it
    // to a const reference keeps it alive until the function ends.
    const auto& entries = leaderboardData ? leaderboardData->Entries : std::vector<Ref<LeaderBoardEntryData>>();
    for (int position = 0; position < LEADERBOARD_CARD_COUNT; ++position) {
        auto card = Make<NamedModelCollection>(String());
        // A null entry inside the list is treated like one past its end: its card is empty, and
        // the entries after it keep their own positions.
        const auto entry = position < CountOf(entries) ? entries[position] : nullptr;
        if (entry) {
            // Only filled cards get `Alliance` and `Score`; an empty card has neither model, so
            // `IsEmpty` has to be checked before they are used.
            card->AddModel(sharedModelService.GetAllianceModelProxy("Alliance", EntityId(entry->Id)));
            // A score that the entry left out counts none, and one past a long's range stops at its end.
            card->Add<LongModel>("Score", IsSet(entry->Score) ? ToLong(RoundHalfEven(entry->Score)) : 0);
        }
        card->Add<IntModel>("Count", entry ? position + 1 : 0);
        card->Add<BoolModel>("IsEmpty", !entry);
        cards->Add(card);
    }
}

// Returns an empty list when the provider or the sector's definition is missing. Null points of
// interest and those without node data are skipped, so the result may be shorter than `Pois`.
std::vector<String> MailEntityModelUtils::GatherPlanetTemplates(IServiceContext& services,
                                                                const String& sectorTemplate) {
    std::vector<String> planets;
    const auto templates = services.EntityManager()->EntityTemplateProvider();
    const auto sector = templates ? templates->FindData<SectorDefinitionData>(sectorTemplate) : nullptr;
    if (!sector) return planets;
    const auto nodes = services.GetProvider<ISpaceNodeDataService>();
    for (const auto& poi : sector->Pois) {
        if (!poi) continue;
        const auto node = nodes->GetSpaceNodeData(poi->Template);
        if (node && node->IsPlanet() && node->PlayerBaseAllowed()) planets.push_back(poi->Template);
    }
    return planets;
}

Ref<NamedModelCollection> MailEntityModelUtils::CreateSectorPhaseBeachheadOverallSummary(
    IServiceContext& services, const ConflictPhaseSummaryMailData& phaseSummaryMailData,
    const std::vector<String>& sectorPlanets) {
    std::vector<Ref<BeachheadModel>> beachheads;
    // The threshold is 0 here because the mail's thresholds run parallel to the phase's contested
    // planets, not to the sector's planets.
    for (int i = 0; i < CountOf(sectorPlanets); ++i)
        beachheads.push_back(Beachhead(services, phaseSummaryMailData, sectorPlanets[i], 0, i));
    const BeachheadComparer comparer{services.GetProvider<ILocalizationService>()->CurrentCultureInfo()};
    // The sort must be stable so that planets that compare equal keep the sector's order.
    StableSort(beachheads, [&](const auto& a, const auto& b) { return comparer.Compare(a, b); });

    auto overall = Make<NamedModelCollection>("Overall");
    auto list = overall->Add<ListModelCollection>("Beachheads");
    for (const auto& beachhead : beachheads) list->Add(beachhead);
    const float required = phaseSummaryMailData.BeachheadsPercentageRequired;
    // Counts the mail's whole list rather than the rows above, so a beachhead that is not among
    // `sectorPlanets` is still included.
    const int established = CountOf(phaseSummaryMailData.TotalBeachheads);
    overall->Add<FloatModel>("RequiredBeachheadPercentage", required);
    // The defenders' share is the remainder of the whole: a requirement of 0.75 leaves 0.25.
    overall->Add<FloatModel>("RequiredDefensivePercentage", 1.0f - required);
    overall->Add<IntModel>("BeachheadsRequired", phaseSummaryMailData.BeachheadsRequired);
    overall->Add<IntModel>("BeachheadsEstablished", established);
    overall->Add<IntModel>("BeachheadsDefended", phaseSummaryMailData.BeachheadsRequired - established);
    return overall;
}

Ref<NamedModelCollection> MailEntityModelUtils::CreateSectorPhaseBeachheadPhaseSummary(
    IServiceContext& services, const ConflictPhaseSummaryMailData& phaseSummaryMailData) {
    const auto& planets = phaseSummaryMailData.BeachheadPlanets;
    const auto& thresholds = phaseSummaryMailData.BeachheadThresholds;
    // The two lists are parallel but may differ in length. Stopping at the shorter one keeps both
    // index reads in range: five planets with four thresholds give four rows.
    const int pairs = std::min(CountOf(planets), CountOf(thresholds));
    auto phase = Make<NamedModelCollection>("Phase");
    auto list = phase->Add<ListModelCollection>("Beachheads");
    int established = 0;
    for (int i = 0; i < pairs; ++i) {
        // Each contested planet shows its own threshold, the entry beside it in the parallel list.
        const auto beachhead = Beachhead(services, phaseSummaryMailData, planets[i], thresholds[i], i);
        if (beachhead->IsEstablished()) ++established;
        list->Add(beachhead);
    }
    // Taken from the full threshold list, not the paired part; the empty check is needed because
    // `back` on an empty vector is undefined.
    phase->Add<IntModel>("FinalThreshold", thresholds.empty() ? 0 : thresholds.back());
    phase->Add<IntModel>("BeachheadsEstablished", established);
    // Only planets that got a row count: four pairs with one established leave three defended.
    phase->Add<IntModel>("BeachheadsDefended", pairs - established);
    return phase;
}

// Puts both summaries side by side in one block. They can each call their list `Beachheads`
// because the lists sit under separate parents.
Ref<NamedModelCollection> MailEntityModelUtils::CreateSectorPhaseBeachheadSummary(
    IServiceContext& services, const ConflictPhaseSummaryMailData& phaseSummaryMailData, const String& sectorTemplate) {
    auto summary = Make<NamedModelCollection>("BeachheadSummary");
    summary->AddModel(CreateSectorPhaseBeachheadOverallSummary(services, phaseSummaryMailData,
                                                               GatherPlanetTemplates(services, sectorTemplate)));
    summary->AddModel(CreateSectorPhaseBeachheadPhaseSummary(services, phaseSummaryMailData));
    return summary;
}

Ref<NamedModelCollection> MailEntityModelUtils::AddSectorPhaseSummaryContent(IServiceContext& services,
                                                                             const Ref<RuntimeEntity>& entity) {
    // The phase data decides whether the block exists at all, so a null entity or any other kind
    // of mail ends here with null.
    const auto data = entity ? entity->Current<ConflictPhaseSummaryMailData>() : nullptr;
    if (!data) return nullptr;
    const auto sectorMail = entity->Current<SectorMailData>();
    // The sector comes from a separate component that may be absent. The summary is still built
    // then, with an empty sector name passed on.
    const String sectorTemplate = sectorMail ? sectorMail->SectorTemplate : String();
    const auto sectorFields = DisplaySource(DisplayOf(services, sectorTemplate)).DisplayFields;
    const auto& localPlayer = *services.GetProvider<ILocalPlayerService>();
    const String playerFaction = localPlayer.PlayerFaction();
    const String opposingFaction = localPlayer.OpposingFaction();
    const bool dominion = playerFaction == Faction::Dominion;
    // Every attacking or defending value below follows from this comparison with the player's
    // faction, whereas `Won` is read from the viewer's side: it names the player's faction as
    // winner when true.
    const bool attacking = playerFaction == data->AttackingFaction;

    auto summary = Make<NamedModelCollection>("PhaseSummaryMail");
    summary->Add<BoolModel>("Won", data->Won);
    summary->Add<StringModel>("WinningFaction", data->Won ? playerFaction : opposingFaction);
    summary->AddModel(StringModel::Create("Sector", sectorFields ? sectorFields->DisplayName : String(), true));
    summary->Add<BoolModel>("IsFinalRound", data->IsFinalRound);
    summary->Add<BoolModel>("IsPlayerAttacking", attacking);
    summary->Add<BoolModel>("IsPlayerDefending", !attacking);
    summary->Add<StringModel>("AttackingFaction", data->AttackingFaction);
    summary->Add<StringModel>("DefendingFaction", Faction::GetOpposingFaction(data->AttackingFaction));
    // The mail stores points per faction, and the view wants them per side. For a Dominion player
    // with 40 Dominion and 25 Commonwealth points, the player's score is 40 and the opposing one
    // 25.
    summary->Add<IntModel>("PlayerFactionScore", dominion ? data->DominionPoints : data->CommonwealthPoints);
    summary->Add<IntModel>("OpposingFactionScore", dominion ? data->CommonwealthPoints : data->DominionPoints);
    // The winners' list is always headed as the conflict's leaders; the losers' with their own faction's label.
    summary->AddModel(
        StringModel::Create("LocalLeaders", data->Won ? CONFLICT_LEADERS : FactionLeadersLabel(dominion), true));
    summary->AddModel(
        StringModel::Create("OpposingLeaders", data->Won ? FactionLeadersLabel(!dominion) : CONFLICT_LEADERS, true));
    summary->AddModel(StringModel::Create("PlayerFaction", LocalizedFactionTextKey(playerFaction), true));
    summary->AddModel(StringModel::Create("OpposingFaction", LocalizedFactionTextKey(opposingFaction), true));
    auto& shared = *services.GetProvider<ISharedModelService>();
    // The flags of these two calls must stay opposite, because each flag picks the list's name. A
    // Dominion player gets the Dominion entries as `LocalLeaderboard` and the Commonwealth entries
    // as `OpposingLeaderboard`; for any other player the names swap.
    BuildPhaseLeaderboardCards(*summary, data->TopDominionEntries, shared, !dominion);
    BuildPhaseLeaderboardCards(*summary, data->TopCommonwealthEntries, shared, dominion);
    summary->Add<IntModel>("Phase", data->CurrentRound);
    summary->Add<IntModel>("TotalPhases", data->TotalRounds);
    AddResultBannerModel(localPlayer, data->Won, *summary);
    summary->AddModel(CreateSectorPhaseBeachheadSummary(services, *data, sectorTemplate));
    return summary;
}

}  // namespace Brask
