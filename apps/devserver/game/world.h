#pragma once

#include "devserver/game/players.h"
#include "devserver/game/schema.h"

namespace Brask::DevServer {

/// What the accounts need of the definition packages: the factions. The galaxy that moves, and where its players live,
/// is the `LiveWorld`.
///
/// The id of a sector is its template's name.
class World {
public:
    static constexpr const char* GalaxyId = "galaxy_default";

    /// `content` is the content server's folder.
    World(Schema& schema, const Path& content);

    bool HasFaction(const std::string& faction) const;

private:
    /// By table, then by template name.
    Json m_definitions = Json::object();
};

}  // namespace Brask::DevServer
