#include "devserver/game/world.h"

#include "core/zip.h"

namespace Brask::DevServer {
namespace {

constexpr const char* UsedTables[] = {"GalaxyDefinition", "SectorDefinition", "FactionConfiguration",
                                      "BuildingSlotConfiguration"};

std::string NameOf(const Json& definition) {
    return definition.at("entity_template").at("name");
}

/// A record about the entity `id`.
Json About(const std::string& id, Json fields = Json::object(), const Json& templateName = nullptr) {
    fields["message_template"]["identifier"] = id;
    if (!templateName.is_null()) fields["message_template"]["template"] = templateName;
    return fields;
}

Json ListOf(const Json& object, const char* name) {
    return object.value(name, Json::array());
}

Json StartingItems(const Json& start, const std::string& inventoryId, int64_t now) {
    Json stacks = Json::array();
    for (const Json& item : ListOf(start, "items")) {
        const std::string name = item.at("item");
        const Json stack{
            {"inventory_id", inventoryId}, {"count", item.at("amount")}, {"time", now}, {"generation_rate", 0}};
        stacks.push_back(About(inventoryId + "-" + name, stack, name));
    }
    return stacks;
}

Json StartingBuildings(const Json& start, const std::string& playerId) {
    Json buildings = Json::array();
    for (const Json& placed : ListOf(start, "buildings")) {
        const int slot = placed.at("slot_id");
        const Json building{{"owner", playerId}, {"slot_id", slot}, {"level", placed.at("level")}};
        buildings.push_back(About(fmt::format("{}-building-{}", playerId, slot), building, placed.at("building")));
    }
    return buildings;
}

Json StartingCommanders(const Json& start, const std::string& playerId) {
    Json commanders = Json::array();
    for (const Json& initial : ListOf(start, "commanders")) {
        const Json commander{{"owner", playerId}, {"commander_properties", initial.at("commander_properties")}};
        const std::string id = fmt::format("{}-commander-{}", playerId, commanders.size());
        commanders.push_back(About(id, commander, initial.at("commander_definition")));
    }
    return commanders;
}

}  // namespace

World::World(Schema& schema, const Path& content) {
    const Json location = ParseJson(ReadTextFile(content / "client_data_location.json"));
    const Path folder = content / location.at("DataLocation").get<std::string>();
    for (const Json& package : location.at("Packages")) {
        const ZipArchive archive(ReadFile(folder / package.at("FileName").get<std::string>()));
        for (const std::string table : UsedTables) {
            if (!archive.Contains(table + ".bin")) continue;
            for (const Json& definition :
                 ListOf(schema.Decode(table + "List", archive.Read(table + ".bin")), "definitions")) {
                m_definitions[table][NameOf(definition)] = definition;
            }
        }
    }
}

const Json& World::Definition(const char* table, const std::string& name) const {
    return m_definitions.at(table).at(name);
}

bool World::HasFaction(const std::string& faction) const {
    return m_definitions.at("FactionConfiguration").contains("factionconfig_" + faction);
}

const Json& World::FactionOf(const Player& player) const {
    return Definition("FactionConfiguration", "factionconfig_" + player.Faction);
}

const Json& World::HomeSector(const Player& player) const {
    return Definition("SectorDefinition", FactionOf(player).at("capital_sector"));
}

const Json& World::HomePlanet(const Player& player) const {
    return HomeSector(player).at("pois").at(1);  // The first is the capital.
}

Json World::Summary(const Player& player) const {
    return {{"display_name", player.Name},
            {"faction", player.Faction},
            {"home_space_node_template", HomePlanet(player).at("template")},
            {"home_sector_template", NameOf(HomeSector(player))},
            {"locale", player.Locale},
            {"avatar", player.Avatar},
            {"hq_level", 1}};
}

Json World::BuildingSlots() const {
    Json slots = Json::array();
    const Json& config = Definition("BuildingSlotConfiguration", "BuildingSlotConfig");
    for (const Json& slot : ListOf(config.at("building_slots"), "building_slots")) {
        const char* state = slot.value("disabled", false)          ? "Disabled"
                            : ListOf(slot, "requirements").empty() ? "Unlocked"
                                                                   : "Locked";
        slots.push_back({{"slot_id", slot.at("id")}, {"slot_state", state}});
    }
    return slots;
}

Record World::GalaxyView() const {
    Json sectors = Json::array();
    for (const Json& placed : ListOf(Definition("GalaxyDefinition", GalaxyId), "sectors")) {
        const std::string name = placed.at("template");
        const Json& sector = Definition("SectorDefinition", name);
        const Json summary{{"faction", sector.at("faction")},
                           {"governor_contribution", 0},
                           {"position", placed.at("position")},
                           {"resident_count", 0},
                           {"assigned_governorship_count", 0},
                           {"planet_count", ListOf(sector, "pois").size()},
                           {"evict_ends_at", 0}};
        sectors.push_back(About(name, summary, name));
    }
    return {"GalaxyOnSubscribe", {{"sectors", sectors}}};
}

std::vector<Record> World::SectorView(const std::string& sectorId) const {
    for (const Json& placed : ListOf(Definition("GalaxyDefinition", GalaxyId), "sectors")) {
        if (placed.at("template") != sectorId) continue;
        const Json& sector = Definition("SectorDefinition", sectorId);
        const Json summary{{"faction", sector.at("faction")},
                           {"governor_contribution", 0},
                           {"position", placed.at("position")},
                           {"resident_count", 0},
                           {"assigned_governorship_count", 0},
                           {"planet_count", ListOf(sector, "pois").size()},
                           {"evict_ends_at", 0}};
        Json nodes = Json::array();
        for (const Json& poi : ListOf(sector, "pois")) {
            const std::string node = poi.at("template");
            nodes.push_back(About(node,
                                  {{"faction", sector.at("faction")},
                                   {"sector", sectorId},
                                   {"position", poi.at("position")},
                                   {"battle_active", false},
                                   {"mining_active", false}},
                                  node));
        }
        return {{"SectorOnSubscribe", {{"sector", About(sectorId, summary, sectorId)}, {"nodes", nodes}}}};
    }
    return {};
}

Record World::PlayerView(const Player& player, int64_t now) const {
    const Json& start = FactionOf(player).at("new_player_state");
    const std::string inventoryId = player.Id + "-inventory";
    const std::string planet = HomePlanet(player).at("template");

    Json view;
    view["summary"] = About(player.Id, Summary(player));
    view["summary"].erase("hq_level");
    view["summary"]["contents"] = Summary(player);
    view["internals"] = About(player.Id, {{"inventory", inventoryId},
                                          {"received_login_reward", player.ReceivedLoginReward},
                                          {"last_faction_switch_time", 0},
                                          {"last_faction_switch_cooldown_duration", 0}});
    view["base"] = About(player.Id, {{"home_poi", planet}, {"last_relocate_time", 0}, {"relocate_cooldown", 0}});
    view["home_poi"] = About(planet,
                             {{"faction", player.Faction},
                              {"governor_contribution", 0},
                              {"sector", NameOf(HomeSector(player))},
                              {"position", HomePlanet(player).at("position")},
                              {"conflict_score_rate", 0}},
                             planet);
    view["inventory"] = About(inventoryId, {{"owner", player.Id}});
    view["inventory_contents"] = StartingItems(start, inventoryId, now);
    view["buildings"] = StartingBuildings(start, player.Id);
    view["commanders"] = StartingCommanders(start, player.Id);
    view["building_slots_update"] = About(player.Id, {{"lock_status", BuildingSlots()}});
    view["player_settings"] = About(player.Id, {{"settings", player.Settings}});
    for (const char* emptyPart : {"player_buffs", "player_tasks", "progress_points_rate_state", "player_research_state",
                                  "event_history", "mute_list"}) {
        view[emptyPart] = About(player.Id);
    }
    return {"PlayerOnSubscribe", view};
}

}  // namespace Brask::DevServer
