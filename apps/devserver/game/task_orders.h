#pragma once

#include <optional>

#include "components/definitions/items.h"
#include "components/messages/jobs.h"
#include "components/messages/players.h"
#include "devserver/game/fleet_orders.h"

namespace Brask {
class FTUEJob;
}

namespace Brask::DevServer {

/// The player's tasks and operations. Tasks run on the world's own task rules (`FTUEPlayerContent`); the server starts
/// the live chain's roots and decides when a job's objective holds. Operations are offered from the faction's
/// operation definitions, run on the player's operation points rate and are saved with the world.
class TaskOrders {
public:
    /// The chain whose roots every player starts with.
    static constexpr const char* LiveChain = "chain_live";

    TaskOrders(LiveWorld& world, std::string playerId);

    /// Collects a completed task's reward, once.
    void Collect(const CompleteTaskRequestData& request);
    /// Records what the player has seen, such as a read dialogue or a finished tutorial.
    void RecordEvent(const RecordPlayerHistoryEventRequestData& request);
    void StartOperation(const StartOperationRequestData& request);
    /// Finishes a running operation at once, for the rush item at the rush cost of the time left.
    void RushOperation(const RushOperationRequestData& request);
    /// Takes the time of `quantity` rush items off a running operation, finishing it when none is left; answers how
    /// many of the items that took. Throws `RefusedOrder`, naming why, when the item cannot rush the operation.
    int32_t RushWithItems(const RuntimeEntityRef& operationId, const RushConsumableData& rush, int32_t quantity);
    /// Grants a finished operation's reward and offers the operation again.
    void CompleteOperation(const CompleteOperationRequestData& request);

    /// Starts the live chain for a player who has no task and finished none, offers operations to a player who has
    /// none, completes jobs whose objectives hold and finishes operations whose time is up.
    void Step();

    /// What a new subscription to the player's destination needs besides the player: the operation entities.
    static Bytes Snapshot(LiveWorld& world, const std::string& playerId, const std::string& destination);
    /// Reads what the world's save holds of these rules, as the world opens: a spoiled record stops the start.
    static void ReadSaved(LiveWorld& world);
    /// The name under which the tasks' step asks the world whom to look at.
    static constexpr std::string_view StepName = "tasks";
    /// `Step` for every player of the world that changed or whose operation ends, then sends what changed.
    static void StepAll(LiveWorld& world);
    /// Records that the player won a battle against computer fleets, which defeat-priority-target jobs count.
    static void ComputerFleetsBeaten(LiveWorld& world, const std::string& playerId);
    /// How many operations the player has completed so far.
    static int64_t CompletedOperations(LiveWorld& world, const std::string& playerId);

private:
    struct Operation;
    struct Board;

    Board& PlayerBoard() const;
    Operation& OwnOperation(const RuntimeEntityRef& operationId) const;
    void StartChain();
    void OfferOperations();
    bool ObjectiveHolds(const FTUEJob& job) const;
    static FinishedBuffer BuildOperation(const Operation& operation);
    static FinishedBuffer BuildOperationsSummary(const String& playerId, const Board& board);
    void Finish(Operation& operation);
    void SendOperation(const Operation& operation);
    void SendOperationsSummary();
    void SendJobs();
    void Send(MessageBuffers& bytes, MessageTypeList& types);

    LiveWorld& m_world;
    std::string m_playerId;
    Ref<FTUEPlayerContent> m_player;
    Ref<IFTUEWorldHost> m_host;
};

}  // namespace Brask::DevServer
