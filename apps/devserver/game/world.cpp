/*
 * Reads the packages that client_data_location.json lists once, as the world is made, and keeps
 * the definitions of the used tables in memory by template name, so that a faction check later is
 * a plain lookup.
 */
#include "devserver/game/world.h"

#include "core/zip.h"

namespace Brask::DevServer {
namespace {

constexpr const char* UsedTables[] = {"FactionConfiguration"};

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
                // A template that several packages define keeps the definition of the package
                // listed last.
                m_definitions[table][NameOf(definition)] = definition;
            }
        }
    }
}

bool World::HasFaction(const std::string& faction) const {
    // The match is exact. If no package gave the table a definition, its key is missing and `at`
    // throws.
    return m_definitions.at("FactionConfiguration").contains("factionconfig_" + faction);
}

}  // namespace Brask::DevServer
