#pragma once

#include "components/messages/inventory.h"
#include "components/messages/skills.h"
#include "components/messages/unit_stacks.h"
#include "devserver/game/fleet_orders.h"

namespace Brask {
class FTUEBuilding;
class FTUEPointProgressState;
class FTUESkillTree;
}  // namespace Brask

namespace Brask::DevServer {

/// One step of a research item that runs in a lab: from `FromLevel` of its node to the next level.
class RunningResearch final : public Object {
public:
    static void Describe(Fields<RunningResearch>& fields);

    String BuildingId;
    String Table;
    String Item;
    int32_t FromLevel = 0;
    Ref<FTUEPointProgressState> Progress;
};

/// What one player has researched, by research table, and what runs in the player's labs.
class PlayerResearch final : public Object {
public:
    static void Describe(Fields<PlayerResearch>& fields);

    /// The level reached by each node, by research table name.
    Map<String, Ref<FTUESkillTree>> Tables;
    /// At most one a lab.
    std::vector<Ref<RunningResearch>> Running;
};

/// The player's orders on research and on ships in the base. A lab researches one item at a time, at the player's
/// research points rate; a step finishes at its time, at once for the level's instant price, or when rushed. Each
/// order checks everything before it changes anything, and throws `RefusedOrder` when it cannot be carried out. What
/// the player researched is saved with the world.
class ResearchOrders {
public:
    ResearchOrders(LiveWorld& world, std::string playerId);

    /// Pays the step's cost and starts it in the lab, or, when `Instant`, pays the level's instant price and finishes
    /// it at once.
    void Start(const ResearchRequestData& request);
    /// Finishes the research running in the lab for the instant price of the time left.
    void Rush(const RushResearchRequestData& request);
    /// The price of rushing the lab's running research now.
    Ref<ItemWithAmountData> RushCost(const RuntimeEntityRef& buildingId) const;
    /// The milliseconds left of the research running in the lab; none when the lab is not researching.
    std::optional<int64_t> TimeLeftIn(const String& labId) const;
    /// Takes that much time off the lab's running research, which finishes when none is left.
    void TakeTimeOff(const String& labId, int64_t millis);
    /// Tells the player of a lab just placed in the base what it researches, which is nothing yet, as a subscription
    /// would: the lab's queue then shows at once. Any other building is left alone.
    void LabPlaced(const String& buildingId);
    /// The level that a node of a research table has reached.
    int32_t LevelOf(const String& table, const String& node) const;
    /// How many levels the player researched, over every node of every table.
    static int64_t LevelsResearched(LiveWorld& world, const std::string& playerId);

    /// Scraps that many of the player's ships of a kind, which frees their room. A count that the player does not
    /// own, or one below 1, is refused in the answer and changes nothing.
    Ref<DestroyUnitsResultData> DestroyUnits(const DestroyUnitsRequestData& request);

    /// Finishes the research whose time has come.
    void Step();
    /// Reads what the world's save holds of these rules, as the world opens: a spoiled record stops the start.
    static void ReadSaved(LiveWorld& world);
    /// The name under which the research's step asks the world whom to look at.
    static constexpr std::string_view StepName = "research";
    /// `Step` for every player of the world that changed or whose research ends, then sends what changed.
    static void StepAll(LiveWorld& world);
    /// What a new subscription to the player's destination needs besides the player: the research reached and what
    /// each lab researches.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);

private:
    PlayerResearch& State() const;
    Ref<FTUEBuilding> OwnLab(const RuntimeEntityRef& buildingId) const;
    Ref<RunningResearch> RunningIn(const String& buildingId) const;
    void Finish(const Ref<RunningResearch>& running);
    void SendLab(const String& buildingId);
    void SendState();

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
