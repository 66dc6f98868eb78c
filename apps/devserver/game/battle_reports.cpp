#include "devserver/game/battle_reports.h"

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/loot.h"
#include "components/definitions/space_nodes.h"
#include "core/numbers.h"
#include "definitions/definition_database.h"
#include "devserver/game/commander_orders.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_combat.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/content/ftue_unit_stack.h"

namespace Brask::DevServer {
namespace {

using Units = std::map<std::string, int64_t>;

/// What the fleets lost: their units before, less those left.
Units LossesOf(const FTUEFleetList& fleets, const LiveWorld::FleetUnits& before) {
    Units losses;
    for (const auto& fleet : fleets) {
        const auto had = before.find(fleet->Id.Str());
        if (had == before.end()) continue;
        Units left;
        for (const auto& stack : fleet->Units) left[stack->Type.Str()] += stack->ActiveCount;
        for (const auto& [unit, count] : had->second) {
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

/// The loot table of the sector's first difficulty, which its computer fleets carry.
Ref<PVEFleetLootTableData> LootOf(const IDefinitionDatabase& definitions, const FTUESpaceNodeContent& node) {
    const auto sector = node.Sector();
    if (!sector || !sector->SectorDef || sector->SectorDef->SectorDifficulties.empty()) return nullptr;
    const auto& weight = sector->SectorDef->SectorDifficulties.front();
    const auto difficulty = weight ? definitions.FindData<SectorDifficultyData>(weight->Difficulty) : nullptr;
    return difficulty ? definitions.FindData<PVEFleetLootTableData>(difficulty->PveFleetLootTable) : nullptr;
}

}  // namespace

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
                          const LiveWorld::FleetUnits& unitsBefore) {
    const std::pair<String, const FTUEFleetList*> sides[] = {
        {Brask::Faction::Dominion, &combat.DominionFleets}, {Brask::Faction::Commonwealth, &combat.CommonwealthFleets}};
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
        const bool won = faction == combat.WinningFaction;
        const Units enemyLosses = LossesOf(enemies, unitsBefore), alliedLosses = LossesOf(*fleets, unitsBefore);
        const auto loot = won && opponents.empty() ? LootOf(*definitions, node) : nullptr;

        for (const auto& playerId : allies) {
            const auto player = m_world.FindPlayer(playerId);
            FTUEFleetList own;
            for (const auto& fleet : *fleets) {
                if (fleet->OwnerId == player->Id) own.push_back(fleet);
            }
            const Units losses = LossesOf(own, unitsBefore);
            int64_t xp = 0;
            Mail mail;
            Ref<FTUECommander> rewarded;  // the first commander whom the battle paid, whom the report shows
            if (loot) {
                xp = IsSet(loot->CommanderXPEarned) ? std::max(loot->CommanderXPEarned, 0) : 0;
                for (const auto& reward : loot->DamageRewards) {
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
                mail.Content["PVEBattleResultMail"] = {{"won", won},
                                                       {"player_losses", ItemList(losses)},
                                                       {"enemy_losses", ItemList(enemyLosses)},
                                                       {"xp_gained", xp}};
            } else {
                Json units = Json::array();
                for (const auto& fleet : own) {
                    const auto had = unitsBefore.find(fleet->Id.Str());
                    for (const auto& stack : fleet->Units) {
                        int64_t before = stack->ActiveCount;
                        if (had != unitsBefore.end()) {
                            const auto count = had->second.find(stack->Type.Str());
                            if (count != had->second.end()) before = count->second;
                        }
                        units.push_back({{"item", stack->Type}, {"initial", before}, {"current", stack->ActiveCount}});
                    }
                }
                mail.Type = PlayerBattleMailType;
                mail.Content["BattleResultMail"] = {{"won", won},
                                                    {"retreated", false},
                                                    {"xp_gained", xp},
                                                    {"player_units", units},
                                                    {"enemy_losses", ItemList(enemyLosses)},
                                                    {"allied_losses", ItemList(alliedLosses)},
                                                    {"num_enemy_players", opponents.size()},
                                                    {"num_ally_players", allies.size()}};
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
