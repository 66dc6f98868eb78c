// The blocks of the mails that report a result: battles, rallies, leaderboards, special projects and their rewards.
#include "components/definitions/events.h"
#include "components/instances/fleet_strength.h"
#include "components/messages/event_mail.h"
#include "components/messages/inventory.h"
#include "components/messages/leaderboards.h"
#include "components/messages/mail.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/numbers.h"
#include "screens/events/prize_track_models.h"
#include "screens/shared/fleet/fleet_hud_providers.h"
#include "screens/social/mail_entity_model.h"
#include "screens/social/mail_ship_matchup_model.h"

namespace Brask {

namespace {

Ref<NamedModelCollection> Collection(String name) {
    return Make<NamedModelCollection>(std::move(name));
}

/// A number that the mail leaves out, as a report of a battle between players does its contributions, reads as none.
int64_t Rounded(double value) {
    // In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives
    // 4. Infinities and NaN have no integer value and become 0 before the conversion is tried.
    return IsSet(value) && std::isfinite(value) ? ToLong(std::nearbyint(value)) : 0;
}

FleetStrength StrengthOf(const Ref<FleetStrengthData>& data) {
    // Missing strength data becomes a default strength, so callers can ask for totals without a
    // null check of their own.
    return data ? FleetStrength(*data) : FleetStrength();
}

/// How the battle ended, in words, so that a report's subject in the mail list tells a win from a loss.
void AddOutcomeModel(bool won, NamedModelCollection& mail) {
    mail.AddModel(StringModel::Create("Outcome", won ? "txt_mail_battle_won" : "txt_mail_battle_lost", true));
}

}  // namespace

bool MailEntityModel::CreateOptionalPlayerModel(const EntityId& playerId, NamedModelCollection& collection,
                                                const String& modelName) {
    const auto shared = Services->GetProvider<ISharedModelService>();
    if (playerId.IsEmpty()) {
        collection.AddModel(shared->GetEmptyPlayerModelProxy(modelName));
        return false;
    }
    collection.AddModel(shared->GetPlayerModelProxy(modelName, playerId));
    return true;
}

// Turns before-and-after unit counts into losses: 10 at the start and 7 now give a loss of 3. A
// unit that lost nothing stays in the result with amount 0, while null entries are skipped, so the
// result can be shorter than the input.
std::vector<Ref<ItemWithAmountData>> MailEntityModel::CalculateUnitLosses(
    const std::vector<Ref<ItemWithInitialAndCurrentData>>& units) {
    std::vector<Ref<ItemWithAmountData>> losses;
    for (const auto& unit : units) {
        if (!unit) continue;
        auto loss = Make<ItemWithAmountData>();
        loss->Item = unit->Item;
        loss->Amount = unit->Initial - unit->Current;
        losses.push_back(loss);
    }
    return losses;
}

void MailEntityModel::AddBattleResultMailContent() {
    const auto entity = Entity();
    const auto battle = entity ? entity->Current<BattleResultMailData>() : nullptr;
    // With the entity gone, or without this kind of data, no block is added at all. The other
    // content methods here open with the same guard.
    if (!battle) return;
    auto& services = *Services.Lock();
    const auto local = services.GetProvider<ILocalPlayerService>();
    auto mail = Collection("BattleMail");
    mail->Add<BoolModel>("Won", battle->Won);
    mail->Add<BoolModel>("Retreat", battle->Retreated);
    mail->AddModel(ItemList("AlliedLosses", battle->AlliedLosses));
    mail->AddModel(ItemList("EnemyLosses", battle->EnemyLosses));
    mail->AddModel(UnitList("Units", battle->PlayerUnits));
    mail->Add<LongModel>("AlliedPlayerCount", battle->NumAllyPlayers);
    mail->Add<LongModel>("EnemyPlayerCount", battle->NumEnemyPlayers);
    mail->Add<LongModel>("SoloConflictPoints", Rounded(battle->PlayerConflictPointsFromBattle));
    mail->Add<LongModel>("SoloContribution", Rounded(battle->PlayerContributionFromBattle));
    // Each of the four best-player slots gets a model even if the report names nobody, and the
    // returned flag is not needed here.
    CreateOptionalPlayerModel(battle->AllyContributionMvp.EntityId(), *mail, "AlliedMvpForContribution");
    CreateOptionalPlayerModel(battle->AllyStrengthMvp.EntityId(), *mail, "AlliedMvpForStrength");
    CreateOptionalPlayerModel(battle->EnemyContributionMvp.EntityId(), *mail, "EnemyMvpForContribution");
    CreateOptionalPlayerModel(battle->EnemyStrengthMvp.EntityId(), *mail, "EnemyMvpForStrength");
    mail->Add<LongModel>("AlliedContributionMvpAmount", Rounded(battle->AllyContributionMvpAmount));
    // Strengths arrive as structured data and are reduced to one rounded total, unlike the
    // contributions, which are plain numbers.
    mail->Add<LongModel>("AlliedStrengthMvpAmount",
                         StrengthOf(battle->AllyStrengthMvpAmount).GetRoundedTotalStrength());
    mail->Add<LongModel>("EnemyContributionMvpAmount", Rounded(battle->EnemyContributionMvpAmount));
    mail->Add<LongModel>("EnemyStrengthMvpAmount",
                         StrengthOf(battle->EnemyStrengthMvpAmount).GetRoundedTotalStrength());
    // True only for exactly one player on each side; two against one already counts as a group
    // battle. The player's own matchup below depends on it.
    const bool oneOnOne = battle->NumAllyPlayers == 1 && battle->NumEnemyPlayers == 1;
    mail->Add<BoolModel>("Is1v1", oneOnOne);
    // The lookup doubles as the test for a rally: a report without a rally owner was not fought in
    // one.
    const bool inRally = CreateOptionalPlayerModel(battle->RallyOwnerPlayerId.EntityId(), *mail, "RallyOwner");
    mail->Add<BoolModel>("IsInRally", inRally);
    // The rally check comes first, so an empty owner id is never compared with the local player.
    mail->Add<BoolModel>("IsPlayerOwned", inRally && local->IsLocalPlayer(battle->RallyOwnerPlayerId.EntityId()));
    const FleetStrength own = StrengthOf(battle->FleetStrengthLost);
    const FleetStrength enemy = StrengthOf(battle->EnemyStrengthLost);
    // The enemy's losses can be set against this player alone only in a duel. With three allies
    // against one enemy, for example, the enemy side here gets a default strength and no ships,
    // and the enemy's losses appear only in the total matchup below.
    mail->AddModel(Make<MailShipMatchupModel>(
        "PlayerResult", own, oneOnOne ? enemy : FleetStrength(), CalculateUnitLosses(battle->PlayerUnits),
        oneOnOne ? battle->EnemyLosses : MailShipMatchupModel::Ships(), true, services));
    // All the allies' losses stand against the allies' strength lost, not against the player's own.
    mail->AddModel(Make<MailShipMatchupModel>("TotalResult", StrengthOf(battle->AlliedStrengthLost), enemy,
                                              battle->AlliedLosses, battle->EnemyLosses, true, services));
    MailEntityModelUtils::AddResultBannerModel(*local, battle->Won, *mail);
    AddOutcomeModel(battle->Won, *mail);
    // The collection is handed over last, once all its models are in place.
    AddContentModel(mail);
}

// Reuses the collection name and many of the model names of the battle between players, so code
// that reads those names meets the same ones here. Retreat and rally values are fixed to false and
// the unit list is empty, as this method takes none of them from the report. The best-player
// models, the player counts and the total matchup are not added, so a reader must not expect them
// in each battle mail.
void MailEntityModel::AddPVEBattleResultMailContent() {
    const auto entity = Entity();
    const auto battle = entity ? entity->Current<PVEBattleResultMailData>() : nullptr;
    if (!battle) return;
    auto& services = *Services.Lock();
    auto mail = Collection("BattleMail");
    mail->Add<BoolModel>("Won", battle->Won);
    mail->Add<BoolModel>("Retreat", false);
    mail->AddModel(ItemList("AlliedLosses", battle->PlayerLosses));
    mail->AddModel(ItemList("EnemyLosses", battle->EnemyLosses));
    mail->AddModel(ItemList("Units", {}));
    mail->Add<BoolModel>("IsInRally", false);
    mail->Add<BoolModel>("IsPlayerOwned", false);
    // A report that leaves them out earned nothing, rather than the marker of a number left out.
    mail->Add<IntModel>("SoloContribution", IsSet(battle->ContributionEarned) ? battle->ContributionEarned : 0);
    mail->Add<IntModel>("SoloConflictPoints", IsSet(battle->ConflictPointsEarned) ? battle->ConflictPointsEarned : 0);
    auto fleet = Make<PVEFleetModel>(services, "Fleet");
    // The fleet model is filled from the spawn details before it joins the mail, so it is never
    // attached while still blank.
    fleet->UpdateData(battle->PveFleetSpawnDetails.Get());
    mail->AddModel(fleet);
    // The report lists the losses of one player, so they stand directly against the enemy's and
    // the test for a duel is not needed.
    mail->AddModel(Make<MailShipMatchupModel>("PlayerResult", StrengthOf(battle->PlayerStrengthLost),
                                              StrengthOf(battle->EnemyStrengthLost), battle->PlayerLosses,
                                              battle->EnemyLosses, true, services));
    MailEntityModelUtils::AddResultBannerModel(*services.GetProvider<ILocalPlayerService>(), battle->Won, *mail);
    AddOutcomeModel(battle->Won, *mail);
    AddContentModel(mail);
}

void MailEntityModel::AddRallyMailContent() {
    const auto entity = Entity();
    const auto rally = entity ? entity->Current<RallyMailData>() : nullptr;
    if (!rally) return;
    auto mail = Collection("RallyMail");
    mail->Add<StringModel>("LeaderName", rally->PlayerName);
    mail->Add<StringModel>("Leader", rally->PlayerId.EntityId().Id());
    mail->Add<LongModel>("CreationTime", rally->CreationTime);
    // Each row holds the model name, the template that describes the place and the place's id. At
    // least one row must spell out its tuple type, since the element type cannot be deduced from
    // bare braces alone. A further place needs only another row.
    for (const auto& [name, templateName, id] :
         {std::tuple{"GatheringSector", rally->GatheringSectorTemplate, rally->GatheringSectorId},
          {"DestinationSector", rally->DestinationSectorTemplate, rally->DestinationSectorId},
          {"GatheringSpaceNode", rally->GatheringNodeTemplate, rally->GatheringNodeId},
          {"DestinationSpaceNode", rally->DestinationSpaceNodeTemplate, rally->DestinationSpaceNodeId}}) {
        bool resolved = false;
        auto display = DisplayDataOf("DisplayData", templateName, &resolved);
        // A place whose template does not resolve is left out entirely, id included. Its display
        // model already exists but joins no collection, so it is disposed of here; the loop then
        // goes on to the remaining places.
        if (!resolved) {
            display->Dispose();
            continue;
        }
        auto place = mail->Add<NamedModelCollection>(name);
        place->AddModel(display);
        place->Add<StringModel>("Id", id.EntityId().Id());
    }
    AddContentModel(mail);
    // The end data sits on the same entity beside the rally data. When present it adds a second
    // block after the first, so a rally that has ended shows both, and end data without rally data
    // shows nothing because of the check at the top.
    if (const auto ended = entity->Current<RallyEndedMailData>()) {
        auto endedMail = Collection("RallyEndedMail");
        endedMail->Add<LongModel>("EndTime", ended->EndTime);
        AddContentModel(endedMail);
    }
}

// Shared by the leadership and special project mails, which differ only in the block's name and in
// where the view comes from. A null view still gives a complete block: no leader, no rows, and 0
// for rank, contribution and size. A rank of 0 therefore means no view, as an arriving rank of 0
// is shown as 1 and one of 4 as 5.
void MailEntityModel::AddLeaderboardContent(String name, const Ref<LeaderboardPlayerViewData>& view) {
    auto board = Collection(std::move(name));
    // The conditional produces a temporary vector, and binding it to a const reference keeps it
    // alive to the end of the method. Entries are copied, but as references to the same entry
    // objects.
    const auto& entries = view ? view->Entries : std::vector<Ref<LeaderBoardEntryData>>();
    // The first entry is taken as the leader, so the view must arrive with the best player at the
    // front. An empty list or a null first entry gives an empty id, and later entries are not
    // tried instead.
    const auto first = entries.empty() || !entries.front() ? EntityId() : EntityId(entries.front()->Id);
    CreateOptionalPlayerModel(first, *board, "Leader");
    // Ranks arrive counted from 0; players count from 1.
    board->Add<IntModel>("Rank", view ? WrappingAdd(view->PlayerRank, 1) : 0);
    board->Add<LongModel>("Contribution", view ? Rounded(view->PlayerScore) : 0);
    board->Add<IntModel>("LeaderboardSize", view ? view->LeaderboardSize : 0);
    auto list = board->Add<ListModelCollection>("LeaderboardEntries");
    for (const auto& entry : entries) {
        // Null entries get no row, so the list can hold fewer rows than the view has entries.
        if (!entry) continue;
        auto row = Collection("");
        CreateOptionalPlayerModel(EntityId(entry->Id), *row, "Player");
        row->Add<LongModel>("Score", Rounded(entry->Score));
        list->Add(row);
    }
    AddContentModel(board);
}

// A mail that has the data but a null view still gets its block, an empty one; only a mail without
// the data gets none.
void MailEntityModel::AddFLEResolutionMailContent() {
    const auto entity = Entity();
    if (const auto mail = entity ? entity->Current<FactionLeadershipMailData>() : nullptr)
        AddLeaderboardContent("FactionLeadershipEvent", mail->TopEntries);
}

void MailEntityModel::AddSLEResolutionMailContent() {
    const auto entity = Entity();
    if (const auto mail = entity ? entity->Current<SectorLeadershipMailData>() : nullptr)
        AddLeaderboardContent("SectorLeadershipEvent", mail->TopEntries);
}

void MailEntityModel::AddSpecialProjectEndedMailContent() {
    const auto entity = Entity();
    if (const auto mail = entity ? entity->Current<SpecialProjectEndedMailData>() : nullptr)
        AddLeaderboardContent("SpecialProjectEnded", mail->TopEntries);
}

// Carries no ranking: just the player's own score and the number of participants, stored under the
// same size name that the leaderboard blocks use.
void MailEntityModel::AddSpecialProjectCompletionMailContent() {
    const auto entity = Entity();
    const auto completion = entity ? entity->Current<SpecialProjectCompletionMailData>() : nullptr;
    if (!completion) return;
    auto mail = Collection("SpecialProjectCompletion");
    mail->Add<LongModel>("Contribution", Rounded(completion->PlayerScore));
    mail->Add<IntModel>("LeaderboardSize", completion->NumParticipants);
    AddContentModel(mail);
}

void MailEntityModel::AddContributionRewardsMailContent() {
    const auto entity = Entity();
    const auto rewards = entity ? entity->Current<ContributionRewardsMailData>() : nullptr;
    if (!rewards) return;
    auto& services = *Services.Lock();
    // Sorts the list inside the mail's own data rather than a copy, so other readers of that data
    // see the new order too. Building the content again is harmless, as the list is then already
    // in order.
    StableSort(rewards->Rewards, [](const auto& a, const auto& b) {
        // A null reward sorts as if its threshold were 0. Thresholds of 500, 100 and a null end up
        // as null, 100, 500, which makes 500 the highest.
        const int32_t left = a ? a->MinContributionPoint : 0, right = b ? b->MinContributionPoint : 0;
        // Comparing instead of subtracting keeps the sign right even for thresholds so far apart
        // that their difference would overflow.
        return left < right ? -1 : left > right ? 1 : 0;
    });
    auto mail = Collection("Rewards");
    // The highest reward is the one with the highest threshold, the last after sorting.
    const auto highest = rewards->Rewards.empty() ? nullptr : rewards->Rewards.back();
    // An empty list, or one whose last element is null, gives an empty label, but the model is
    // still added.
    mail->AddModel(StringModel::Create("HighestReward", highest ? highest->Label : String(), true));
    auto list = mail->Add<ListModelCollection>("List");
    for (const auto& reward : rewards->Rewards) {
        // Nulls stay in the sorted data but get no row. The remaining rewards appear from the
        // lowest threshold to the highest, all built with the same cached rules.
        if (reward)
            list->Add(Make<ContributionPrizetrackModel>("Reward", *reward, services, rewards->CachedDynamicRules));
    }
    AddContentModel(mail);
}

}  // namespace Brask
