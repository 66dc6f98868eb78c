/*
 * Carries out the developer cheats behind the "/debug" routes and mounts those routes on the
 * router. A request first passes the debug switch, then its path texts are parsed into numbers,
 * enums and names, and a short-lived DebugOrders for the asking player changes the live world and
 * pushes the changed records through the player's host, the sector or the node. Numbers that do
 * not parse and names that are not known end in RefusedOrder. Some routes hand over to the
 * conflict, relocation, commander and fleet orders instead. The tally of conflict contributions
 * outlasts a request in the world's save.
 */
#include "devserver/game/debug_orders.h"

#include "components/definitions.h"
#include "components/definitions/faction.h"
#include "components/definitions/items.h"
#include "core/enum.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/relocation_orders.h"
#include "devserver/game_backend.h"
#include "engine/net/http.h"
#include "server_api/endpoints/debug_endpoint.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_conflict.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/wire/building_fb_builder.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask::DevServer {
namespace {

/// A whole number of the path, or `RefusedOrder`.
int64_t WholeNumber(const Request& request, const std::string& name) {
    const std::string& text = request.Parameters.at(name);
    int64_t number = 0;
    // from_chars stops at the first character it cannot use and still reports success, so its end
    // must also be the end of the text: "12x" would otherwise pass as 12. An empty text, a leading
    // plus or blank and a number beyond 64 bits are refused here as well.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw RefusedOrder(fmt::format("\"{}\" is not a whole number", text));
    }
    return number;
}

// Guards the item counts, where 0 or a negative number would turn a grant into a removal or the
// other way round. The name goes into the refusal, so it should read well as a noun.
int64_t PositiveNumber(const Request& request, const std::string& name) {
    const int64_t number = WholeNumber(request, name);
    if (number < 1) throw RefusedOrder(fmt::format("The {} must be at least 1", name));
    return number;
}

/// The body of `DebugEndpoint::TriggerConflict`.
ConflictOrders::Trigger ParseConflictTrigger(const std::string& body) {
    // A body that is no JSON at all and one that is, say, a bare list are refused alike, so the
    // lookups below can rely on an object.
    const std::optional<Json> json = TryParseJson(body);
    if (!json || !json->is_object()) throw RefusedOrder("The conflict's order needs a JSON object");
    std::map<std::string, std::string> parameters;
    // The parameters may be left out, which leaves the map empty for Trigger::Parse to judge. When
    // they are there, each value must be a JSON text: a bare 5 is refused where "5" passes.
    if (const auto found = json->find("urlParameters"); found != json->end()) {
        if (!found->is_object()) throw RefusedOrder("\"urlParameters\" must be an object of texts");
        for (const auto& [name, value] : found->items()) {
            if (!value.is_string()) throw RefusedOrder(fmt::format("\"{}\" must be a text", name));
            parameters[name] = value.get<std::string>();
        }
    }
    // A list that is missing falls back to an empty one, while a list of the wrong shape, such as
    // a text among the thresholds, makes the conversion throw. The catch turns that library error
    // into a refusal that the caller can read.
    try {
        auto beachheads = json->value("beachheadsForRound", Json::array()).get<std::vector<std::vector<std::string>>>();
        auto thresholds = json->value("thresholdsForRounds", Json::array()).get<std::vector<std::vector<int32_t>>>();
        return ConflictOrders::Trigger::Parse(parameters, std::move(beachheads), std::move(thresholds));
    } catch (const Json::exception&) {
        throw RefusedOrder("The beachheads must be lists of planet names and the thresholds lists of whole numbers");
    }
}

/// A 32-bit whole number of the path, or `RefusedOrder`.
int32_t WholeNumber32(const Request& request, const std::string& name) {
    const int64_t number = WholeNumber(request, name);
    // The range is checked on the 64-bit value, before the cast: 2147483648 is refused here, where
    // a bare cast would turn it into a negative number.
    if (number < INT32_MIN || number > INT32_MAX) throw RefusedOrder(fmt::format("The {} is out of range", name));
    return static_cast<int32_t>(number);
}

/// Every player's contributions to conflicts, by player id and then sector id, saved with the world.
Map<String, Map<String, int64_t>>& Contributions(LiveWorld& world) {
    // The reference leads into the world's own record, so what a caller sets through it is kept
    // without a further step. The text is the key of the record in the save and has to stay the
    // same for a saved tally to be found again.
    return world.SavedExtension<Map<String, Map<String, int64_t>>>("conflict_contributions");
}

void SendBuilding(IFTUEWorldHost& host, const FTUEBuilding& building) {
    host.AddPlayerMessage(BuildMessage(256, [&](auto& fbb) { return BuildingFBBuilder::BuildBuilding(fbb, building); }),
                          MessageTypes::BuildingUpdate);
}

}  // namespace

void DebugOrders::ReadSaved(LiveWorld& world) {
    // Called for its effect alone: asking for the record makes the world read it now rather than
    // at the first contribution.
    Contributions(world);
}

// The lookups read m_playerId and not the parameter, which has been moved from by then. Members
// are initialized in the order of their declaration, so m_playerId must stay declared ahead of
// m_player and m_host.
DebugOrders::DebugOrders(LiveWorld& world, std::string playerId)
    : m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

// Called before an inventory is touched, so that a misspelt item is refused instead of being
// stored or silently ignored.
void DebugOrders::RequireItem(const String& item) const {
    if (!TemplatesOf(m_world.Services()).FindData<ItemDefinitionData>(item)) {
        throw RefusedOrder(fmt::format("There is no item \"{}\"", item));
    }
}

void DebugOrders::GrantItem(const String& item, int64_t count) {
    RequireItem(item);
    const auto stack = m_player->Inventory->GetItemStack(item);
    const int64_t held = stack ? stack->Count : 0;
    // The limit is compared by subtraction because held plus count could overflow for a huge
    // count. With 100 held, the largest grant that passes is MaxCount - 100, which brings the
    // stack to exactly MaxCount.
    if (count > MaxCount - held) throw RefusedOrder(fmt::format("A count of \"{}\" stays below {}", item, MaxCount));
    m_host->AddPlayerMessage(m_player->Inventory->AddItem(item, count), MessageTypes::ItemStack);
}

// Asking for more than the player holds is no error: with 3 held and 10 asked for, 3 are taken.
// With none held the order ends quietly and sends nothing.
void DebugOrders::RemoveItem(const String& item, int64_t count) {
    RequireItem(item);
    const auto stack = m_player->Inventory->GetItemStack(item);
    if (!stack || stack->Count <= 0) return;
    MessageBuffers bytes;
    MessageTypeList types;
    m_player->Inventory->RemoveItem(item, std::min(count, stack->Count), bytes, types);
    // The inventory fills both lists in step, so the message at an index belongs to the type at
    // the same index.
    for (size_t i = 0; i < bytes.size(); ++i) m_host->AddPlayerMessage(std::move(bytes[i]), types[i]);
}

// Works in two passes: first the player's slots are unlocked, then the slots of the definitions
// are gone through and the empty ones built on. The definitions are checked ahead of both, so a
// refusal leaves the base as it was.
void DebugOrders::FillBase() {
    const auto& templates = TemplatesOf(m_world.Services());
    const auto configuration = templates.FindData<BuildingSlotConfigurationData>(String("BuildingSlotConfig"));
    if (!configuration || !configuration->BuildingSlots) throw RefusedOrder("The definitions have no building slots");
    // Remembers whether a slot really changed, so that a base whose slots are all open gets no
    // slot update. One message then covers all the opened slots, as it is built from the whole
    // player.
    bool opened = false;
    for (const auto& slot : m_player->BuildingSlots) {
        if (slot->SlotState == BuildingSlotLockState::Unlocked) continue;
        slot->SlotState = BuildingSlotLockState::Unlocked;
        opened = true;
    }
    if (opened) {
        m_host->AddPlayerMessage(
            BuildMessage(256, [&](auto& fbb) { return BuildingFBBuilder::BuildBuildingSlotUpdate(fbb, *m_player); }),
            MessageTypes::BuildingSlotUpdate);
    }
    const bool isDominion = Faction::IsDominion(m_player->Faction);
    for (const auto& slot : configuration->BuildingSlots->BuildingSlots) {
        // Slots in use keep their building, which also makes a repeated call harmless: it finds
        // nothing left to fill there.
        if (!slot || m_player->IsSlotInUse(slot->Id)) continue;
        const auto& kinds = isDominion ? slot->DominionBuildings : slot->NewCommonwealthBuildings;
        // The first choice is a defined kind that no building of the base has yet. Kinds that the
        // slot lists but the definitions do not know are passed over in both searches, since no
        // building could be made of them.
        const auto lacking = std::ranges::find_if(kinds, [&](const String& kind) {
            return templates.FindData<BuildingDefinitionData>(kind) &&
                   std::ranges::none_of(m_player->Buildings, [&](const auto& each) { return each->Template == kind; });
        });
        const auto known = std::ranges::find_if(kinds, [&](const String& kind) {
            return static_cast<bool>(templates.FindData<BuildingDefinitionData>(kind));
        });
        // As each new building joins the base before the next slot is looked at, slots with the
        // same kinds are spread over them. Three empty slots that take A and B get A, then B, then
        // A again, because nothing is lacking by the third.
        const auto kind = lacking != kinds.end() ? lacking : known;
        // A slot that takes no building of the faction stays empty, as the player could not fill it either.
        if (kind == kinds.end()) continue;
        const auto building = FTUEBuilding::CreateNew(m_world.Services(), *m_host, *kind, m_player->Id, 1, slot->Id);
        // Has to happen inside the loop: the search for a lacking kind on the next slot reads this
        // list.
        m_player->Buildings.push_back(building);
        SendBuilding(*m_host, *building);
    }
    // Asked for once, after the last building, so that the check meets the finished base.
    m_host->SetCheckRequirements();
}

void DebugOrders::SetBuildingLevel(BuildingType type, int32_t level) {
    const auto& templates = TemplatesOf(m_world.Services());
    // Looks for the type through each building's definition, as a building itself only names its
    // template. With several buildings of one type, the first in the base's list is the one
    // changed.
    const auto building = std::ranges::find_if(m_player->Buildings, [&](const auto& each) {
        const auto definition = templates.FindData<BuildingDefinitionData>(each->Template);
        return definition && definition->BuildingType == type;
    });
    if (building == m_player->Buildings.end()) {
        throw RefusedOrder(fmt::format("The base has no building of the type {}", EnumName(type)));
    }
    // This lookup needs no check of its own, because the search above accepted the building only
    // if its definition exists.
    const auto definition = templates.FindData<BuildingDefinitionData>((*building)->Template);
    const auto table = templates.FindData<BuildingLevelTableData>(definition->LevelTable);
    // Without a level table the highest level is 0, so that every level is refused. With a table
    // of 20 levels, 1 and 20 pass while 0 and 21 do not.
    const int32_t highest = table ? CountOf(table->Levels) : 0;
    if (level < 1 || level > highest) {
        throw RefusedOrder(fmt::format("\"{}\" has levels 1 to {}", (*building)->Template, highest));
    }
    (*building)->PointProgress = nullptr;
    (*building)->Level = level;
    SendBuilding(*m_host, **building);
    m_host->SetCheckRequirements();
}

// The fleet's own rules, including whether the player may give it orders, are left to FleetOrders,
// which is given the same player.
void DebugOrders::RushFleet(const std::string& fleetId) {
    FleetOrders(m_world, m_playerId).Rush(fleetId);
}

void DebugOrders::SetNodeFaction(const std::string& nodeId, const String& faction) {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(nodeId));
    if (!node) throw RefusedOrder(fmt::format("There is no space node \"{}\"", nodeId));
    // The name is checked before the node is written. "None" counts as known here and frees the
    // node, which SetSectorFaction does not allow for a sector.
    const bool known =
        Faction::IsDominion(faction) || Faction::IsCommonwealth(faction) || EqualsIgnoreCase(faction, Faction::None);
    if (!known) throw RefusedOrder(fmt::format("There is no faction \"{}\"", faction));
    // Stores the constant and not the text that was asked for, so that a different spelling cannot
    // slip into the world and fail the exact comparisons made elsewhere.
    node->Faction = Faction::IsDominion(faction)       ? String(Faction::Dominion)
                    : Faction::IsCommonwealth(faction) ? String(Faction::Commonwealth)
                                                       : String(Faction::None);
    const auto sector = node->Sector();
    // A running conflict keeps its own note of who owns each node of the sector. It is brought
    // into line here, matched by the node's template, or the conflict would go on showing the
    // former owner.
    if (sector && sector->Conflict && sector->Conflict->CurrentConflictPhaseSummary) {
        for (const auto& poi : sector->Conflict->CurrentConflictPhaseSummary->PoiSummaries) {
            if (poi->SpaceNode == node->Template) poi->OwnerFaction = node->Faction;
        }
        sector->SendUpdate(m_world);
    }
    // The node is sent in any case, while the sector went out above only if its conflict's summary
    // was touched.
    node->SendFullUpdate();
}

std::string DebugOrders::SetOccupation(const std::string& sectorId, const std::string& nodeTemplate,
                                       const std::vector<std::pair<String, int32_t>>& points,
                                       const String& trendFaction, float intensity) {
    const auto node = Sector(sectorId)->GetSpaceNodeByTemplate(String(nodeTemplate));
    if (!node) throw RefusedOrder(fmt::format("\"{}\" is no node of \"{}\"", nodeTemplate, sectorId));
    // Goes through all the points before anything is written, so one bad entry leaves the node
    // unchanged. A node held by neither faction has no points to set, hence "None" is refused
    // here.
    for (const auto& [faction, amount] : points) {
        if (!Faction::IsDominion(faction) && !Faction::IsCommonwealth(faction))
            throw RefusedOrder(fmt::format("There is no faction \"{}\" to occupy a node", faction));
        if (amount < 0) throw RefusedOrder("Occupation points are never below 0");
    }
    // Replaces the whole list instead of merging: a faction left out of the points has no entry
    // afterwards.
    node->OccupationPoints = points;
    node->OccupationTrendFaction = trendFaction.IsNullOrEmpty() ? String(Faction::None) : trendFaction;
    node->OccupationTrendIntensity = intensity;
    node->SendFullUpdate();
    // The caller named the node by sector and template; the id lets it address the node directly
    // from then on.
    return node->Id.Str();
}

// Tries the text as an id first and as a template second, so an id wins if a text could be both.
// The callers must go on with the returned sector's Id, as the text they were given may be a
// template.
Ref<FTUESectorContent> DebugOrders::Sector(const std::string& sectorId) const {
    auto sector = m_world.Galaxy()->GetSector(String(sectorId));
    if (!sector) sector = m_world.Galaxy()->GetSectorByTemplate(String(sectorId));
    if (!sector) throw RefusedOrder(fmt::format("There is no sector \"{}\"", sectorId));
    return sector;
}

void DebugOrders::SetSectorFaction(const std::string& sectorId, const String& faction) {
    const auto sector = Sector(sectorId);
    if (Faction::IsDominion(faction)) {
        sector->Faction = Faction::Dominion;
    } else if (Faction::IsCommonwealth(faction)) {
        sector->Faction = Faction::Commonwealth;
    } else {
        // A sector must have one of the two factions, so "None" ends here too, before the update
        // is sent.
        throw RefusedOrder(fmt::format("A sector belongs to {} or {}", Faction::Dominion, Faction::Commonwealth));
    }
    sector->SendUpdate(m_world);
}

// Adds the points in two places: to the faction's standing in the conflict, and to the player's
// own tally. All refusals come before the first of them, so the two cannot drift apart through a
// refused order.
void DebugOrders::AddConflictContribution(const std::string& sectorId, int32_t amount) {
    const auto sector = Sector(sectorId);
    if (!sector->Conflict || !sector->Conflict->Active || !sector->Conflict->CurrentConflictPhaseSummary) {
        throw RefusedOrder(fmt::format("There is no conflict in \"{}\"", sectorId));
    }
    if (amount < 1) throw RefusedOrder("A contribution is of one point at least");
    auto& summary = *sector->Conflict->CurrentConflictPhaseSummary;
    // The two sides keep score differently. A defender's points go straight into the faction's
    // entry, starting from 0 if there is none, and the sector must then be sent by hand.
    if (sector->Conflict->Defender == m_player->Faction) {
        summary.FactionScores.Set(m_player->Faction,
                                  WrappingAdd(summary.FactionScores.GetOrDefault(m_player->Faction, 0), amount));
        sector->SendUpdate(m_world);
    } else {
        // The attackers' points grow over time from the planets they hold: the contribution raises where they stand.
        sector->SetConflictScore(m_world.Services(), m_world,
                                 WrappingAdd(summary.AttackerScore->AsLong(), int64_t{amount}));
    }
    auto& mine = Contributions(m_world).GetOrAdd(String(m_playerId));
    // The tally is kept under the sector's id even if the order named a template, so both ways of
    // naming the sector add to one number. Nothing in this class resets it between conflicts.
    mine.Set(sector->Id, WrappingAdd(mine.GetOrDefault(sector->Id, 0), int64_t{amount}));
    // The message carries the new total and the step that led to it: a tally of 40 and a
    // contribution of 10 are sent as 50 and 10.
    SendSoloContribution(m_world, m_playerId, EventContributionType::SCETotal, sector->Id.Str(),
                         static_cast<double>(mine.GetOrDefault(sector->Id, 0)), amount);
}

// Looks up without creating a record, so asking about a player who never contributed gives 0 and
// leaves the save alone. The sector must be given by id, as the tally knows no templates.
int64_t DebugOrders::ContributionOf(LiveWorld& world, const std::string& playerId, const std::string& sectorId) {
    const auto* mine = Contributions(world).Find(String(playerId));
    return mine ? mine->GetOrDefault(String(sectorId), 0) : 0;
}

void DebugOrders::CreateBattle(const std::string& nodeId) {
    const auto node = m_world.Galaxy()->GetSpaceNode(String(nodeId));
    if (!node) throw RefusedOrder(fmt::format("There is no space node \"{}\"", nodeId));
    if (node->Combat) return;
    const auto& templates = TemplatesOf(m_world.Services());
    // Stays true only if both factions already have fleets at the node, which is the one case
    // where the battle can start right here.
    bool bothHere = true;
    for (const char* faction : {Faction::Dominion, Faction::Commonwealth}) {
        const auto entry = node->GetFactionFleets(faction);
        if (!entry) throw RefusedOrder(fmt::format("No fleet of {} can reach \"{}\"", faction, nodeId));
        // A faction that already has a fleet at the node gets no computer fleet in addition.
        if (!entry->StationedFleets.empty()) continue;
        bothHere = false;
        const auto configuration = templates.FindData<FactionConfigurationData>(String("factionconfig_") + faction);
        if (!configuration || !configuration->TrainableUnits || configuration->TrainableUnits->Units.empty()) {
            throw RefusedOrder(fmt::format("{} trains no ship to send", faction));
        }
        Map<String, int64_t> units;
        // The computer fleet is of a single kind, the first that the faction's configuration lists
        // as trainable, which is why an empty list is refused above.
        units.Add(configuration->TrainableUnits->Units.front()->Unit, LiveWorld::ComputerFleetSize);
        node->CreateNPCFleet(faction, templates, units);
    }
    // With a fleet still on its way there is nobody to fight yet, so the battle is left to its
    // arrival.
    if (bothHere) node->StartBattle({});
}

// Wraps a handler so that no debug order can be mounted without the check of the switch. On
// success the answer is an empty JSON object; the changes themselves reach the client as messages.
template <class Operation>
void GameBackend::AddDebugOrder(Router& router, const Operation& operation, DebugHandler handler) {
    AddOrder(router, operation, [this, handler = std::move(handler)](Player& player, const Request& request) {
        // The switch is read for each request and not when the routes are mounted, and it comes
        // before the handler so that a refused request changes nothing.
        if (!ServesDebugOperations) throw DebugOperationsOff(DebugOperationsOffReason);
        handler(player, request);
        return Json::object();
    });
}

void GameBackend::MountDebug(Router& router) {
    // Whatever else is asked under "/debug" is refused alike while the switch is off.
    Add(router, "*", "/debug/*", [this](const Request& request) -> Response {
        if (!ServesDebugOperations) throw DebugOperationsOff(DebugOperationsOffReason);
        // With the switch on, an operation that has no order of its own is answered with status
        // 501, not implemented, naming the method and path asked for.
        return Response::Text(
            fmt::format("The dev server does not implement the debug operation {} {}", request.Method, request.Path()),
            501);
    });
    const auto text = [](const Request& request, const char* name) { return String(request.Parameters.at(name)); };
    AddDebugOrder(router, DebugEndpoint::GrantItem, [this, text](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).GrantItem(text(request, "item"), PositiveNumber(request, "count"));
    });
    AddDebugOrder(router, DebugEndpoint::RemoveItem, [this, text](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).RemoveItem(text(request, "item"), PositiveNumber(request, "count"));
    });
    // The conflict belongs to the sector and not to a player, so the session's player is not used
    // and no DebugOrders is made.
    AddDebugOrder(router, DebugEndpoint::TriggerConflict, [this](Player&, const Request& request) {
        ConflictOrders(m_live).StartTriggered(request.Parameters.at("sectorId"), ParseConflictTrigger(request.Body));
    });
    AddDebugOrder(router, DebugEndpoint::FillBase,
                  [this](Player& player, const Request&) { DebugOrders(m_live, player.Id).FillBase(); });
    AddDebugOrder(router, DebugEndpoint::SetBuildingLevel, [this](Player& player, const Request& request) {
        const std::string& name = request.Parameters.at("buildingType");
        const auto type = ParseEnum<BuildingType>(name, true);
        // An unknown name is refused before SetBuildingLevel runs, so "no such type" and "the base
        // has no such building" stay two different answers.
        if (!type) throw RefusedOrder(fmt::format("There is no building type \"{}\"", name));
        DebugOrders(m_live, player.Id).SetBuildingLevel(*type, WholeNumber32(request, "level"));
    });
    AddDebugOrder(router, DebugEndpoint::ModifyRelocateCooldown, [this](Player& player, const Request& request) {
        // Takes any whole number, unlike the item counts: 0 and negative periods are passed on to
        // SetRelocateCooldown.
        RelocationOrders(m_live, player.Id).SetRelocateCooldown(WholeNumber(request, "period"));
    });
    AddDebugOrder(router, DebugEndpoint::UpdatePlayerBase,
                  [this](Player& player, const Request&) { RelocationOrders(m_live, player.Id).SendBase(); });
    AddDebugOrder(router, DebugEndpoint::AddCommanderSkillPoints, [this](Player& player, const Request& request) {
        // The path names a player of its own, which must be the one of the session. Without this
        // check the points would go to the session's player although another was named.
        if (request.Parameters.at("playerId") != player.Id) {
            throw ForeignEntityOrder("Skill points go to the commanders of the session's player");
        }
        CommanderOrders(m_live, player.Id)
            .GrantSkillPoints(request.Parameters.at("commanderId"), WholeNumber32(request, "amount"));
    });
    AddDebugOrder(router, DebugEndpoint::RushFleet, [this](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).RushFleet(request.Parameters.at("fleetId"));
    });
    AddDebugOrder(router, DebugEndpoint::CreateBattleInPlace, [this](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).CreateBattle(request.Parameters.at("nodeId"));
    });
    AddDebugOrder(router, DebugEndpoint::SetPOIFaction, [this, text](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).SetNodeFaction(request.Parameters.at("poiId"), text(request, "faction"));
    });
    AddDebugOrder(router, DebugEndpoint::SetSectorFaction, [this, text](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id).SetSectorFaction(request.Parameters.at("sectorId"), text(request, "faction"));
    });
    AddDebugOrder(router, DebugEndpoint::AddSectorConflictContribution, [this](Player& player, const Request& request) {
        DebugOrders(m_live, player.Id)
            .AddConflictContribution(request.Parameters.at("sectorId"), WholeNumber32(request, "amount"));
    });
    MountFakeFleets(router);
}

}  // namespace Brask::DevServer
