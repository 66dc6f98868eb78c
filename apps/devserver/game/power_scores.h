#pragma once

#include <array>
#include <string>

#include "components/enums.h"
#include "components/messages/profiles.h"
#include "devserver/game/live_world.h"

namespace Brask::DevServer {

/// A player's power, by the five parts that the profile and the HUD show.
struct PowerScore {
    using Part = PlayerPowerSpecializationType;
    static constexpr std::array<Part, 5> Parts{Part::Buildings, Part::Research, Part::Commanders, Part::Ships,
                                               Part::Mods};

    std::array<int64_t, 5> Scores{};

    int64_t& operator[](Part part) { return Scores.at(static_cast<size_t>(part)); }
    int64_t operator[](Part part) const { return Scores.at(static_cast<size_t>(part)); }
    int64_t Total() const;
    bool operator==(const PowerScore&) const = default;

    /// The record that the metrics summary answers with: the total and every part.
    Ref<PlayerPowerStatsData> ToRecord() const;
};

/// How this server scores a player's power. Each part grows with what the player owns, and stops at the highest value
/// that the player power settings give it:
/// - buildings: `PerBuildingLevel` for every level of every building in the base;
/// - research: `PerResearchLevel` for every level that the player's labs researched;
/// - commanders: `PerCommanderLevel` for every level of every commander;
/// - ships: the combat strength of every ship the player owns, at home and in fleets, as fleets are rated (the
///   flagships count with their commanders, not here);
/// - mods: `PerMod` for every mod fitted to a flagship.
/// The total is the sum of the parts.
///
/// Whenever a player's power changes, the player hears of the increase of each part that changed, on the player's
/// subscription; the first time the scores see a player (at the server's start, or when the player is new) they
/// only note what it holds, since the client asks for the whole figure when it opens the game.
class PowerScores {
public:
    static constexpr int64_t PerBuildingLevel = 50;
    static constexpr int64_t PerResearchLevel = 40;
    static constexpr int64_t PerCommanderLevel = 30;
    static constexpr int64_t PerMod = 25;

    explicit PowerScores(LiveWorld& world) : m_world(world) {}

    /// The player's power now; all 0 for a player that the world does not hold.
    PowerScore Of(const std::string& playerId) const;

    /// The player's power now, for an answer that tells the player the whole figure: what changed before it is then
    /// not pushed again as an increase.
    PowerScore TellWhole(const std::string& playerId);

    /// The name under which the scores' step asks the world whom to look at: a player's power changes only with the
    /// player's state.
    static constexpr std::string_view StepName = "power_scores";

    /// Sends each player of the world whose power changed since it was last sent the increases.
    void PushChanges() { PushChanges(m_world.PlayersToStep(StepName)); }
    /// The same for these players alone.
    void PushChanges(const std::vector<std::string>& players);

private:
    LiveWorld& m_world;
};

}  // namespace Brask::DevServer
