#include "devserver/game/battle_reports.h"

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/loot.h"
#include "components/definitions/space_nodes.h"
#include "core/enum.h"
#include "core/numbers.h"
#include "definitions/definition_database.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game/task_orders.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask::DevServer {
namespace {

using Units = std::map<std::string, int64_t>;

/// Whether the stack is the flagship of the commander who leads the fleet. A flagship that lacks hull flies on and is
/// repaired on its own at home, so it is lost only when it is destroyed; a fleet fights only while its flagship holds.
bool IsFlagshipOf(const LiveWorld& world, const FTUEFleet& fleet, const FTUEUnitStack& stack) {
    const auto owner = world.FindPlayer(fleet.OwnerId.Str());
    const auto commander = owner ? owner->GetCommanderWithId(fleet.CommanderId) : nullptr;
    return commander && commander->Flagship && stack.Type == commander->Flagship->UnitTemplate;
}

/// The ships of a stack that a battle leaves fit to fight, and those of them that it brought: `before` holds the fit
/// ships of each fleet as the battle began.
std::pair<int64_t, int64_t> BroughtAndLeft(const LiveWorld& world, const FTUEFleet& fleet, const FTUEUnitStack& stack,
                                           const LiveWorld::FleetUnits& before) {
    if (IsFlagshipOf(world, fleet, stack)) return {1, stack.ActiveCount > 0 && stack.CurrentHealth >= 1 ? 1 : 0};
    int64_t brought = stack.FitShips();
    if (const auto had = before.find(fleet.Id.Str()); had != before.end()) {
        const auto count = had->second.find(stack.Type.Str());
        if (count != had->second.end()) brought = count->second;
    }
    return {brought, stack.FitShips()};
}

/// What a battle took from the fleets: the ships fit to fight that they brought to it, less those still fit after it.
/// A destroyed ship is lost, and so is one that the hull lost in the battle sends to repair, so that the report says
/// what the owner finds missing from the fleet that comes home.
Units LossesOf(const LiveWorld& world, const FTUEFleetList& fleets, const LiveWorld::FleetUnits& before) {
    Units losses;
    for (const auto& fleet : fleets) {
        const auto had = before.find(fleet->Id.Str());
        if (had == before.end()) continue;
        Units brought = had->second, left;
        for (const auto& stack : fleet->Units) {
            const auto [broughtOf, leftOf] = BroughtAndLeft(world, *fleet, *stack, before);
            brought[stack->Type.Str()] = broughtOf;
            left[stack->Type.Str()] += leftOf;
        }
        for (const auto& [unit, count] : brought) {
            if (const int64_t lost = count - left[unit]; lost > 0) losses[unit] += lost;
        }
    }
    return losses;
}

Json ItemList(const Units& items) {
    Json list = Json::array();
    for (const auto& [item, amount] : items) list.push_back({{"item", item}, {"amount", amount}});
    return list;
}

/// The strength of the ships that the fleets lost, rated as the world rates every fleet's strength, so that a fleet
/// lost whole lost the strength that it was shown with.
Ref<FTUEFleetStrength> StrengthLost(const LiveWorld& world, const FTUEFleetList& fleets,
                                    const LiveWorld::FleetUnits& before) {
    auto strength = FTUEFleetStrength::CreateNew();
    for (const auto& [unit, lost] : LossesOf(world, fleets, before)) {
        const auto gone = Make<FTUEUnitStack>();
        gone->Type = String(unit);
        gone->ActiveCount = ToInt(lost);
        world.UnitStrength(*gone, strength.Get());
    }
    return strength;
}

Json StrengthJson(const FTUEFleetStrength& strength) {
    Json keys = Json::array(), values = Json::array();
    for (const auto& [type, value] : strength.DamageStrengths) {
        keys.push_back(EnumName(type).Str());
        values.push_back(value);
    }
    return {{"damage_strengths_keys", keys}, {"damage_strengths_values", values}};
}

/// The player of the fleets who brought the most strength, and that strength: a side's most valuable player.
std::pair<std::string, Ref<FTUEFleetStrength>> StrongestPlayer(const FTUEFleetList& fleets,
                                                               const std::set<std::string>& players) {
    std::map<std::string, Ref<FTUEFleetStrength>> strengths;
    for (const auto& fleet : fleets) {
        if (!players.contains(fleet->OwnerId.Str()) || !fleet->Strength) continue;
        auto& total = strengths[fleet->OwnerId.Str()];
        if (!total) total = FTUEFleetStrength::CreateNew();
        total->Add(*fleet->Strength);
    }
    std::pair<std::string, Ref<FTUEFleetStrength>> best{"", FTUEFleetStrength::CreateNew()};
    for (const auto& [player, strength] : strengths) {
        if (best.first.empty() || strength->Total() > best.second->Total()) best = {player, strength};
    }
    return best;
}

/// The leader of the rally that brought one of the fleets to the battle; empty when none came with a rally. A rally
/// lets its fleets go as they get to its destination, so it is found by the fleets it lists, which it keeps until its
/// fight is over.
std::string RallyLeaderOf(const FTUEGalaxyContent& galaxy, const FTUEFleetList& fleets) {
    for (const auto& fleet : fleets) {
        for (const auto& rally : galaxy.RallyList) {
            if (rally && Contains(rally->FleetIds, fleet->Id)) return rally->OwnerId.Str();
        }
    }
    return {};
}

/// The loot table of the sector's first difficulty, which its computer fleets carry.
Ref<PVEFleetLootTableData> LootOf(const IDefinitionDatabase& definitions, const FTUESpaceNodeContent& node) {
    const auto sector = node.Sector();
    if (!sector || !sector->SectorDef || sector->SectorDef->SectorDifficulties.empty()) return nullptr;
    const auto& weight = sector->SectorDef->SectorDifficulties.front();
    const auto difficulty = weight ? definitions.FindData<SectorDifficultyData>(weight->Difficulty) : nullptr;
    return difficulty ? definitions.FindData<PVEFleetLootTableData>(difficulty->PveFleetLootTable) : nullptr;
}

Json SpawnDetailsOf(const IDefinitionDatabase& definitions, const FTUESpaceNodeContent& node, const FTUEFleet& fleet) {
    if (const auto& spawn = fleet.SpawnDetails) {
        return {{"npc_faction_template", spawn->NPCFaction}, {"level", spawn->Level}, {"loot_table", spawn->LootTable}};
    }
    const auto sector = node.Sector();
    Ref<SectorDifficultyData> difficulty;
    if (sector && sector->SectorDef && !sector->SectorDef->SectorDifficulties.empty()) {
        if (const auto& weight = sector->SectorDef->SectorDifficulties.front())
            difficulty = definitions.FindData<SectorDifficultyData>(weight->Difficulty);
    }
    return {{"npc_faction_template", "factionconfig_" + fleet.Faction.Str()},
            {"level", difficulty && IsSet(difficulty->Level) ? difficulty->Level : 1},
            {"loot_table", difficulty ? difficulty->PveFleetLootTable : String()}};
}

}  // namespace

Json BattleReports::StrengthReport(const FTUEFleetStrength& strength) {
    return StrengthJson(strength);
}

Json BattleReports::CommanderReport(const FTUECommander& commander) {
    return {{"commander_template", commander.Template},
            {"commander_properties",
             {{"name", commander.Name},
              {"race", commander.Race},
              {"avatar", commander.Avatar},
              {"level", commander.Level},
              {"xp", commander.Xp}}}};
}

void BattleReports::Write(const FTUESpaceNodeContent& node, const FTUECombat& combat,
                          const LiveWorld::FleetUnits& unitsBefore, const Contributions& contributions) {
    const std::pair<String, const FTUEFleetList*> sides[] = {
        {Brask::Faction::Dominion, &combat.DominionFleets}, {Brask::Faction::Commonwealth, &combat.CommonwealthFleets}};
    WriteSides(node, sides, combat.WinningFaction, unitsBefore, contributions);
}

void BattleReports::WriteGuardDefeat(const FTUESpaceNodeContent& node, const FTUEFleetList& victors,
                                     const FTUEFleetList& guards, const LiveWorld::FleetUnits& unitsBefore,
                                     const Contributions& contributions) {
    if (victors.empty()) return;
    const String faction = victors.front()->Faction;
    const std::pair<String, const FTUEFleetList*> sides[] = {{faction, &victors},
                                                             {String(Brask::Faction::None), &guards}};
    WriteSides(node, sides, faction, unitsBefore, contributions);
}

void BattleReports::WriteSides(const FTUESpaceNodeContent& node,
                               const std::pair<String, const FTUEFleetList*> (&sides)[2], const String& winner,
                               const LiveWorld::FleetUnits& unitsBefore, const Contributions& contributions) {
    const auto playersOf = [&](const FTUEFleetList& fleets) {
        std::set<std::string> players;
        for (const auto& fleet : fleets) {
            if (m_world.FindPlayer(fleet->OwnerId.Str())) players.insert(fleet->OwnerId.Str());
        }
        return players;
    };
    const auto& services = m_world.Services();
    const auto definitions = services.GetProvider<IDefinitionDatabase>();
    const auto settings = services.GetProvider<ISharedConstantsService>()->MailSettings();
    const int64_t now = m_world.CurrentTime();
    const double expiry = settings && IsSet(settings->DefaultMailExpiryTimeSeconds)
                              ? settings->DefaultMailExpiryTimeSeconds
                              : 14 * 24 * 3600.0;

    for (size_t side = 0; side < 2; ++side) {
        const auto& [faction, fleets] = sides[side];
        const auto& enemies = *sides[1 - side].second;
        const std::set<std::string> allies = playersOf(*fleets), opponents = playersOf(enemies);
        const bool won = faction == winner;
        const Units enemyLosses = LossesOf(m_world, enemies, unitsBefore),
                    alliedLosses = LossesOf(m_world, *fleets, unitsBefore);
        // The winners' commanders earn the experience of the sector's loot table, against players as against the
        // computer's fleets; only a computer fleet leaves loot to claim.
        const auto loot = won ? LootOf(*definitions, node) : nullptr;

        for (const auto& playerId : allies) {
            const auto player = m_world.FindPlayer(playerId);
            FTUEFleetList own;
            for (const auto& fleet : *fleets) {
                if (fleet->OwnerId == player->Id) own.push_back(fleet);
            }
            const Units losses = LossesOf(m_world, own, unitsBefore);
            // What the battle added to the player's part in the events it counts for. The world's conflict rules
            // score a sector's sides by the planets that they hold, not by battles, so a battle earns no conflict
            // points.
            const auto credited = contributions.find(playerId);
            const int64_t contribution = credited != contributions.end() ? credited->second : 0;
            int64_t xp = 0;
            Mail mail;
            Ref<FTUECommander> rewarded;  // the first commander whom the battle paid, whom the report shows
            if (loot) {
                TaskOrders::ComputerFleetsBeaten(m_world, playerId);
                xp = IsSet(loot->CommanderXPEarned) ? std::max(loot->CommanderXPEarned, 0) : 0;
                for (const auto& reward : opponents.empty() ? loot->DamageRewards : decltype(loot->DamageRewards)()) {
                    if (reward && IsSet(reward->Amount) && reward->Amount > 0) {
                        mail.Gifts[reward->Item.Str()] += reward->Amount;
                    }
                }
                for (const auto& fleet : own) {
                    if (const auto commander = player->GetCommanderWithId(fleet->CommanderId); commander && xp > 0) {
                        CommanderOrders(m_world, playerId).GrantXp(*commander, xp);
                        if (!rewarded) rewarded = commander;
                    }
                }
            }
            if (opponents.empty()) {
                mail.Type = ComputerBattleMailType;
                mail.Content["PVEBattleResultMail"] = {
                    {"won", won},
                    {"player_losses", ItemList(losses)},
                    {"enemy_losses", ItemList(enemyLosses)},
                    {"player_strength_lost", StrengthJson(*StrengthLost(m_world, own, unitsBefore))},
                    {"enemy_strength_lost", StrengthJson(*StrengthLost(m_world, enemies, unitsBefore))},
                    {"conflict_points_earned", 0},
                    {"contribution_earned", ToInt(contribution)},
                    {"xp_gained", xp}};
                // What the enemy was: the computer fleet's own faction and level, or, for the fleets that hold a
                // node for a player faction, that faction and the sector's level.
                if (!enemies.empty())
                    mail.Content["PVEBattleResultMail"]["pve_fleet_spawn_details"] =
                        SpawnDetailsOf(*definitions, node, *enemies.front());
            } else {
                // The ships fit to fight that the player brought and has left, so that the difference is the loss.
                Json units = Json::array();
                for (const auto& fleet : own) {
                    for (const auto& stack : fleet->Units) {
                        const auto [brought, left] = BroughtAndLeft(m_world, *fleet, *stack, unitsBefore);
                        units.push_back(
                            {{"item", stack->Type}, {"initial", brought}, {"current", std::min(left, brought)}});
                    }
                }
                // Each side's most valuable player is the one who brought the most strength; the dev server keeps
                // no count of what each fleet dealt, so strength stands for contribution too.
                const auto [allyMvp, allyStrength] = StrongestPlayer(*fleets, allies);
                const auto [enemyMvp, enemyStrength] = StrongestPlayer(enemies, opponents);
                mail.Type = PlayerBattleMailType;
                const std::string rallyLeader = m_world.Galaxy() ? RallyLeaderOf(*m_world.Galaxy(), own) : "";
                mail.Content["BattleResultMail"] = {
                    {"rally_owner_player_id", rallyLeader},
                    {"won", won},
                    {"retreated", false},
                    {"xp_gained", xp},
                    {"player_units", units},
                    {"enemy_losses", ItemList(enemyLosses)},
                    {"allied_losses", ItemList(alliedLosses)},
                    {"num_enemy_players", opponents.size()},
                    {"num_ally_players", allies.size()},
                    {"ally_contribution_mvp", allyMvp},
                    {"ally_strength_mvp", allyMvp},
                    {"enemy_contribution_mvp", enemyMvp},
                    {"enemy_strength_mvp", enemyMvp},
                    {"ally_contribution_mvp_amount", allyStrength->Total()},
                    {"ally_strength_mvp_amount", StrengthJson(*allyStrength)},
                    {"enemy_contribution_mvp_amount", enemyStrength->Total()},
                    {"enemy_strength_mvp_amount", StrengthJson(*enemyStrength)},
                    {"player_contribution_from_battle", static_cast<double>(contribution)},
                    {"player_conflict_points_from_battle", 0.0},
                    {"fleet_strength_lost", StrengthJson(*StrengthLost(m_world, own, unitsBefore))},
                    {"enemy_strength_lost", StrengthJson(*StrengthLost(m_world, enemies, unitsBefore))},
                    {"allied_strength_lost", StrengthJson(*StrengthLost(m_world, *fleets, unitsBefore))}};
            }
            if (rewarded) mail.Content["CommanderMail"] = CommanderReport(*rewarded);
            mail.Content["SpaceNodeMail"] = {{"space_node_template", node.Template}, {"id", node.Id}};
            mail.CreatedAt = now;
            mail.ExpiresAt = WrappingAdd(now, ToLong(expiry * 1000));
            m_mailboxes.Send(playerId, std::move(mail));
        }
    }
}

}  // namespace Brask::DevServer
