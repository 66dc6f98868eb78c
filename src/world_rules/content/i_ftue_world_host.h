#pragma once

#include <map>
#include <optional>
#include <string>

#include "contracts/first_session/i_ftue_script.h"
#include "core/delegate.h"
#include "core/object.h"
#include "core/string.h"
#include "world_rules/wire/fb_writer.h"

namespace Brask {

class FTUEBuilding;
class FTUEFleet;
class FTUEFleetStrength;
class FTUEGalaxyContent;
class FTUEPlayerContent;
class FTUESpaceNodeContent;
class FTUEUnitStack;

/// How a battle that starts now ends: the faction that wins it when its round is over, the round's length, and the
/// share of their hull that the winners' ships lose in it (0 to 1; the first session's winners lose none).
struct FTUEBattleOutcome {
    String Winner;
    int64_t RoundLength = 0;
    double WinnerHullLoss = 0;
};

/// Each fleet's ships that still have their hull (`FTUEUnitStack::FitShips`), by unit template, by fleet id: what a
/// battle is measured from, so that its report counts as lost both the ships destroyed and those that the hull lost
/// in it sends to repair.
using FTUEFleetUnits = std::map<std::string, std::map<std::string, int64_t>>;
/// Adds the fit ships of `fleets` to `units`.
void AddFitUnits(const std::vector<Ref<FTUEFleet>>& fleets, FTUEFleetUnits& units);

/// What the local world needs of whoever runs it: the first session's service in the client, or the dev server.
/// The world reports every change at once through it, and asks it for the clock and for the other half of the
/// world. Main thread only.
class IFTUEWorldHost : public virtual Object {
public:
    /// The world's clock: signed milliseconds since 1970, as the server's universe clock counts them.
    virtual int64_t CurrentTime() const = 0;
    /// The local player; null until one is created or restored.
    virtual Ref<FTUEPlayerContent> FtuePlayer() const = 0;
    /// The local galaxy; null until one is created or restored.
    virtual Ref<FTUEGalaxyContent> Galaxy() const = 0;

    /// Queues a record for the player's subscription; the queue is sent as one stream at the end of the frame.
    virtual void AddPlayerMessage(FinishedBuffer message, MessageTypes type) = 0;
    /// The same for the alliance's subscription.
    virtual void AddAllianceMessage(FinishedBuffer message, MessageTypes type) = 0;
    /// Delivers a stream at once to a destination: a player, alliance, sector or space node id, or "galaxy".
    virtual void ComposeAndSend(const Bytes& stream, const String& destination) = 0;
    /// The same for what a change of `node` reports, to the node or to its sector: a host that keeps the world node by
    /// node learns which nodes changed from it.
    virtual void ComposeAndSendOfNode(const Bytes& stream, const String& destination,
                                      const FTUESpaceNodeContent& node) {
        ComposeAndSend(stream, destination);
    }
    /// Runs `action` on the main thread after the current work, unless the world stops first.
    virtual void Dispatch(Action action) = 0;

    /// Asks the next frame to re-evaluate the player's jobs and building slots.
    virtual void SetCheckRequirements() = 0;
    /// The base slot that the tutorial points at now, if it points at one. A locked slot unlocks only then.
    virtual std::optional<int32_t> TutorialTargetSlotId() const = 0;
    /// True when a locked slot waits for the tutorial to point at it before its requirements can unlock it, as in
    /// the first session; in the live game a slot unlocks as soon as its requirements hold.
    virtual bool SlotsUnlockThroughTheTutorial() const { return true; }
    /// True when the tasks' milestones go to this process's telemetry, as the first session's do. A server's world
    /// has no telemetry of its own, and must not touch the client's, which may run on another thread.
    virtual bool LogsTaskMilestones() const { return true; }

    /// Decides the battle that the `arriving` fleets start at `node`, or says that none starts. The first session's
    /// battles are won by the local player's side in the player's battle length; there is none without a player.
    virtual std::optional<FTUEBattleOutcome> DecideBattle(const FTUESpaceNodeContent& node,
                                                          const std::vector<Ref<FTUEFleet>>& arriving) const;
    /// The share of their hull (0 to 1) that the `arriving` fleets lose in beating the priority target at `node`,
    /// which falls as they arrive. The first session's priority targets cost nothing.
    virtual double PriorityTargetHullLoss(const FTUESpaceNodeContent& /*node*/,
                                          const std::vector<Ref<FTUEFleet>>& /*arriving*/) const {
        return 0;
    }
    /// Told of the priority target at `node` that the `victors` beat as they arrived, once its `guards` were destroyed
    /// and the victors paid their hull: `unitsBefore` holds what each of those fleets had before. The first session
    /// keeps no record of it; a server reports it as a battle.
    virtual void PriorityTargetDefeated(const FTUESpaceNodeContent& /*node*/,
                                        const std::vector<Ref<FTUEFleet>>& /*victors*/,
                                        const std::vector<Ref<FTUEFleet>>& /*guards*/,
                                        const FTUEFleetUnits& /*unitsBefore*/) {}
    /// Told of what a player's fleet mined at the node where it stopped mining, now in its hold. The first session
    /// keeps no record of it; a server reports the trip to the fleet's owner.
    virtual void FleetMined(const FTUEFleet& /*fleet*/, const String& /*resource*/, int64_t /*amount*/) {}
    /// Told of a building of the player's that finished its construction or an upgrade, at its new level. The first
    /// session keeps no record of it; a server reports it to the building's owner.
    virtual void BuildingUpgraded(const FTUEBuilding& /*building*/) {}
    /// True when a node's summary says "mining" only while fleets mine there; the first session's nodes say it
    /// whenever they have resources.
    virtual bool MiningMeansFleetsMining() const { return false; }
    /// The first session's script, which the world asks where the player is, and which plays the tasks' triggers;
    /// null for a host that runs the world without it, as the dev server does.
    virtual Ref<IFTUEScript> Script() { return nullptr; }
    /// The strength of a stack of units, split over the damage types and added to `strength` when one is given. The
    /// first session rates its stacks by a formula of its own; a server's world rates them as the combat view does, so
    /// that a fleet shows one strength on every screen.
    virtual double UnitStrength(const FTUEUnitStack& stack, FTUEFleetStrength* strength) const;
};

}  // namespace Brask
