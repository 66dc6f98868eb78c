#pragma once

#include "devserver/game/players.h"
#include "devserver/game/schema.h"

namespace Brask::DevServer {

/// What the accounts need of the definition packages: the factions, and where each faction's players live. The galaxy
/// that moves is the `LiveWorld`.
///
/// The id of a sector is its template's name.
class World {
public:
    static constexpr const char* GalaxyId = "galaxy_default";

    /// `content` is the content server's folder.
    World(Schema& schema, const Path& content);

    bool HasFaction(const std::string& faction) const;
    /// The content of a `PlayerSummaryContents` record.
    Json Summary(const Player& player) const;

private:
    const Json& Definition(const char* table, const std::string& name) const;
    const Json& FactionOf(const Player& player) const;
    const Json& HomeSector(const Player& player) const;
    const Json& HomePlanet(const Player& player) const;

    /// By table, then by template name.
    Json m_definitions = Json::object();
};

}  // namespace Brask::DevServer
