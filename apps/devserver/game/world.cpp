#include "devserver/game/world.h"

#include "core/zip.h"

namespace Brask::DevServer {
namespace {

constexpr const char* UsedTables[] = {"SectorDefinition", "FactionConfiguration"};

std::string NameOf(const Json& definition) {
    return definition.at("entity_template").at("name");
}

Json ListOf(const Json& object, const char* name) {
    return object.value(name, Json::array());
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

}  // namespace Brask::DevServer
