/*
 * Computes a player's power from the live world and tells the player how it changed. `Of` counts
 * all five parts afresh on each call and applies the caps last. `TellWhole` and `PushChanges`
 * share the `SentPowers` held by the world: the first notes the figure it returns, the second
 * compares a new figure with the noted one and sends the differences. Whatever hands a player the
 * whole figure has to go through `TellWhole`, or the next push repeats an increase that the figure
 * already contained.
 */
#include "devserver/game/power_scores.h"

#include <algorithm>

#include "components/definitions.h"
#include "components/definitions/constants.h"
#include "components/instances/fleet_strength.h"
#include "components/messages/profiles.h"
#include "core/numbers.h"
#include "devserver/game/research_orders.h"
#include "schema/messages/profiles_generated.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_unit_stack.h"
#include "world_rules/wire/fb_builder_helpers.h"

namespace Brask::DevServer {
namespace Tables = Generated::FlatBufferData;
namespace {

/// The power that each player was last told of, by player id. It lives as long as the server runs: a client asks for
/// the whole figure when it opens the game, so after a restart only what changes from then on is pushed.
struct SentPowers {
    std::map<std::string, PowerScore> Sent;
};

// An unset or negative cap means no limit, while a cap of 0 brings the value to 0. With a cap of
// 500, 700 becomes 500; with -1 it stays 700.
int64_t Cap(int64_t value, int64_t cap) {
    return IsSet(cap) && cap >= 0 ? std::min(value, cap) : value;
}

double StrengthOf(const UnitDefinitionData& definition, int64_t count, float scalar) {
    if (!definition.Unit || count < 1) return 0;
    double total = 0;
    // Limited before the cast, which would otherwise wrap: a count of 4294967296 would turn into 0
    // ships.
    const auto ships = static_cast<uint32_t>(std::min<int64_t>(count, UINT32_MAX));
    for (const auto& [shipClass, value] : FleetStrength::CalculateUnitStrength(*definition.Unit, ships, scalar)) {
        total += value;
    }
    return total;
}

}  // namespace

int64_t PowerScore::Total() const {
    int64_t total = 0;
    // `WrappingAdd` stands in for `+`, whose overflow is undefined for signed numbers.
    for (const int64_t score : Scores) total = WrappingAdd(total, score);
    return total;
}

Ref<PlayerPowerStatsData> PowerScore::ToRecord() const {
    auto record = Make<PlayerPowerStatsData>();
    record->PowerScore = Total();
    // Every part gets an entry, even one with score 0.
    for (const Part part : Parts) {
        auto stat = Make<PlayerPowerSpecializationData>();
        stat->Type = part;
        stat->Score = (*this)[part];
        record->Stats.push_back(stat);
    }
    return record;
}

PowerScore PowerScores::Of(const std::string& playerId) const {
    PowerScore score;
    const auto player = m_world.FindPlayer(playerId);
    if (!player) return score;
    auto& services = m_world.Services();
    const auto& templates = TemplatesOf(services);

    for (const auto& building : player->Buildings) {
        // A negative level counts as 0. Buildings of levels 3, 5 and 2 give 50 * 10 = 500.
        if (building) score[PowerScore::Part::Buildings] += PerBuildingLevel * std::max(building->Level, 0);
    }
    score[PowerScore::Part::Research] = PerResearchLevel * ResearchOrders::LevelsResearched(m_world, playerId);

    // Filled by the commander loop and read by the fleet loop, so the commanders must come first.
    std::set<String> flagships;
    for (const auto& commander : player->Commanders) {
        if (!commander) continue;
        score[PowerScore::Part::Commanders] += PerCommanderLevel * std::max(commander->Level, 0);
        if (!commander->Flagship) continue;
        flagships.insert(commander->Flagship->UnitTemplate);
        // Empty entries do not count: three entries, one of them without a mod, give 2 * 25 = 50.
        score[PowerScore::Part::Mods] +=
            PerMod * static_cast<int64_t>(std::ranges::count_if(
                         commander->Flagship->Mods, [](const auto& mod) { return mod && !mod->Mod.IsNullOrEmpty(); }));
    }

    // Ships at home are items of the inventory; those in fleets are the fleets' stacks, less the flagships.
    const float scalar = services.GetProvider<ISharedConstantsService>()->GetFleetStrengthScalar();
    // Summed as a fraction and rounded once at the end, so that rounding errors of single stacks
    // do not add up.
    double ships = 0;
    if (player->Inventory) {
        for (const auto& stack : player->Inventory->Items) {
            // The inventory holds other items as well; those without unit data are passed over.
            const auto definition = stack ? templates.FindData<UnitDefinitionData>(stack->Template) : nullptr;
            if (definition) ships += StrengthOf(*definition, stack->Count, scalar);
        }
    }
    for (const auto& fleet : player->ActiveFleets) {
        if (!fleet) continue;
        for (const auto& stack : fleet->Units) {
            // The set covers all of the player's commanders, so a flagship's stack is skipped in
            // whichever fleet it flies.
            if (!stack || flagships.contains(stack->Type)) continue;
            const auto definition = templates.FindData<UnitDefinitionData>(stack->Type);
            if (definition) ships += StrengthOf(*definition, stack->ActiveCount, scalar);
        }
    }
    score[PowerScore::Part::Ships] = ToLong(FleetStrength::RoundStrength(ships));

    // Without these settings the scores stay uncapped.
    const auto settings = templates.FindData<PlayerPowerSettingsConstantsData>("shared_constants");
    if (const auto caps = settings ? settings->PlayerPowerSettings : nullptr) {
        score[PowerScore::Part::Buildings] = Cap(score[PowerScore::Part::Buildings], caps->BuildingsMaxValue);
        score[PowerScore::Part::Research] = Cap(score[PowerScore::Part::Research], caps->ResearchMaxValue);
        score[PowerScore::Part::Commanders] = Cap(score[PowerScore::Part::Commanders], caps->CommandersMaxValue);
        score[PowerScore::Part::Ships] = Cap(score[PowerScore::Part::Ships], caps->ShipsMaxValue);
        score[PowerScore::Part::Mods] = Cap(score[PowerScore::Part::Mods], caps->ModsMaxValue);
    }
    return score;
}

PowerScore PowerScores::TellWhole(const std::string& playerId) {
    const PowerScore now = Of(playerId);
    // An id that the world does not know is answered with zeros but not noted.
    if (m_world.FindPlayer(playerId)) m_world.Extension<SentPowers>().Sent[playerId] = now;
    return now;
}

void PowerScores::PushChanges(const std::vector<std::string>& players) {
    auto& sent = m_world.Extension<SentPowers>().Sent;
    for (const std::string& id : players) {
        const PowerScore now = Of(id);
        // `try_emplace` leaves an existing entry alone. For a player not seen before it stores the
        // figure, and nothing is sent.
        const auto [entry, first] = sent.try_emplace(id, now);
        if (first || entry->second == now) continue;
        // Noted before the host is looked up, so a change that finds no host is not pushed later.
        const PowerScore before = std::exchange(entry->second, now);
        const auto host = m_world.HostOf(id);
        if (!host) continue;
        host->AddPlayerMessage(
            BuildMessage(256,
                         [&](auto& fbb) {
                             std::vector<flatbuffers::Offset<Tables::PlayerPowerSpecialization>> increases;
                             for (const PowerScore::Part part : PowerScore::Parts) {
                                 if (now[part] == before[part]) continue;
                                 // Carries the difference, not the score: Buildings going from 500
                                 // to 550 sends 50, and a fall sends a negative number. The cast
                                 // needs both enums to number the parts alike.
                                 increases.push_back(Tables::CreatePlayerPowerSpecialization(
                                     fbb, static_cast<Tables::PlayerPowerSpecializationTypeFB>(part),
                                     now[part] - before[part]));
                             }
                             const auto list = fbb.CreateVector(increases);
                             const auto envelope = FBBuilderHelpers::BuildMessageTemplate(fbb, String(id), "");
                             // FlatBuffers cannot write a vector or another table while a table is
                             // open, so the list and the envelope are finished first.
                             Tables::PlayerPowerStatsUpdateBuilder table(fbb);
                             table.add_message_template(envelope);
                             table.add_power_stats(list);
                             return table.Finish();
                         }),
            MessageTypes::PlayerPowerStatsUpdate);
    }
}

}  // namespace Brask::DevServer
