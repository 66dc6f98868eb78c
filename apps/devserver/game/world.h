#pragma once

#include "devserver/game/players.h"
#include "devserver/game/schema.h"

namespace Brask::DevServer {

/// Seeds the galaxy and each player from the definition packages. Nothing in it ever moves.
///
/// The id of a sector or planet is its template's name.
class World {
public:
    static constexpr const char* GalaxyId = "galaxy_default";

    /// `content` is the content server's folder.
    World(Schema& schema, const Path& content);

    bool HasFaction(const std::string& faction) const;
    /// The content of a `PlayerSummaryContents` record.
    Json Summary(const Player& player) const;

    /// What a new subscription to the view starts with.
    Record GalaxyView() const;
    /// The sector and its space nodes; no record for a sector that the galaxy does not hold.
    std::vector<Record> SectorView(const std::string& sectorId) const;
    Record PlayerView(const Player& player, int64_t now) const;

private:
    const Json& Definition(const char* table, const std::string& name) const;
    const Json& FactionOf(const Player& player) const;
    const Json& HomeSector(const Player& player) const;
    const Json& HomePlanet(const Player& player) const;
    Json BuildingSlots() const;

    /// By table, then by template name.
    Json m_definitions = Json::object();
};

}  // namespace Brask::DevServer
