/*
 * Declares static functions that return the offset of a FlatBuffers table written into the
 * caller's builder. They share no state through the class: content comes in by const reference and
 * the output goes into the builder. An offset has meaning only in the builder that produced it,
 * and it must be obtained before the enclosing table is opened, because FlatBuffers cannot build
 * one table inside another. BuildPlayerSummary and BuildStationedFleetPlayer also serve the
 * sector's subscription message, so a change to either one reaches both messages.
 */
#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
// The tables appear here only as template arguments of Offset, so forward declarations are enough.
// A source that opens one of these tables needs the generated header that defines it.
struct JobUpdate;
struct OperationsSummary;
struct PlayerBaseUpdate;
struct PlayerEventHistory;
struct PlayerHistoryEventContents;
struct PlayerInternalUpdate;
struct PlayerOnSubscribe;
struct PlayerProgressPointsRateStates;
struct PlayerSummary;
struct PlayerSummaryContents;
struct PlayerTasksUpdate;
struct ProgressPointsRateState;
struct ProgressPointsRateTimeline;
struct RemoteDeploymentUpdate;
struct StationedFleetsPlayerDetailed;
struct StoredPlayerSettings;
struct TaskJobInfo;
}  // namespace Generated::FlatBufferData

namespace Brask {

// Content is only passed by reference here, so incomplete types will do. A source that reads their
// fields must include the content headers itself.
class FTUEJob;
class FTUEPlayerContent;
class FTUEProgressPointRate;
class FTUESpaceNodeContent;
class FTUETaskContent;

/// The tables of the player's own subscription, written from the local player.
class PlayerFBBuilder : public FBBuilderHelpers {
public:
    using EventCounts = Map<String, int32_t>;

    /// The whole player, answering the player's subscription.
    static Offset<Generated::FlatBufferData::PlayerOnSubscribe> BuildPlayerOnSubscribe(FlatBufferBuilder& fbb,
                                                                                       const FTUEPlayerContent& player);
    // The sector snapshot calls this once for each entry in the sector's FleetOwners, so the
    // result has to make sense for any player listed there.
    static Offset<Generated::FlatBufferData::PlayerSummary> BuildPlayerSummary(FlatBufferBuilder& fbb,
                                                                               const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::PlayerSummaryContents> BuildPlayerSummaryContents(
        FlatBufferBuilder& fbb, const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::PlayerInternalUpdate> BuildPlayerInternalUpdate(
        FlatBufferBuilder& fbb, const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::PlayerBaseUpdate> BuildPlayerBaseUpdate(FlatBufferBuilder& fbb,
                                                                                     const FTUEPlayerContent& player);
    /// The bit field of preferences that the server keeps for the player `playerId`.
    static Offset<Generated::FlatBufferData::StoredPlayerSettings> BuildStoredPlayerSettings(FlatBufferBuilder& fbb,
                                                                                             const String& playerId,
                                                                                             int64_t settings);
    // Takes the id alone, so a table that has to carry more of the player's content needs a wider
    // signature.
    static Offset<Generated::FlatBufferData::RemoteDeploymentUpdate> BuildRemoteDeploymentUpdate(
        FlatBufferBuilder& fbb, const String& playerId);
    static Offset<Generated::FlatBufferData::OperationsSummary> BuildOperationsSummary(FlatBufferBuilder& fbb,
                                                                                       const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::PlayerTasksUpdate> BuildPlayerTasksUpdate(FlatBufferBuilder& fbb,
                                                                                       const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::TaskJobInfo> BuildTaskJobInfo(FlatBufferBuilder& fbb,
                                                                           const FTUETaskContent& task);
    static Offset<Generated::FlatBufferData::PlayerProgressPointsRateStates> BuildPlayerProgressPointsRateStates(
        FlatBufferBuilder& fbb, const FTUEPlayerContent& player);
    static Offset<Generated::FlatBufferData::ProgressPointsRateState> BuildProgressPointsRateState(
        FlatBufferBuilder& fbb, const FTUEProgressPointRate& rate);
    // Reads the same kind of rate object as BuildProgressPointsRateState. Pass the same rate to
    // both when their tables are to describe one rate.
    static Offset<Generated::FlatBufferData::ProgressPointsRateTimeline> BuildProgressPointsRateTimeline(
        FlatBufferBuilder& fbb, const FTUEProgressPointRate& rate);
    static Offset<Generated::FlatBufferData::JobUpdate> BuildJob(FlatBufferBuilder& fbb, const FTUEJob& job);
    static Offset<Generated::FlatBufferData::PlayerEventHistory> BuildPlayerEventHistory(
        FlatBufferBuilder& fbb, const FTUEPlayerContent& player);
    // Takes the counts rather than the player, so the caller chooses which map is written. A map
    // holds a key once, so a key has a single count.
    static Offset<Generated::FlatBufferData::PlayerHistoryEventContents> BuildPlayerEventHistoryContents(
        FlatBufferBuilder& fbb, const EventCounts& counts);
    /// A node's stationed fleets as the player sees them, for the sector snapshot.
    static Offset<Generated::FlatBufferData::StationedFleetsPlayerDetailed> BuildStationedFleetPlayer(
        FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node);
};

}  // namespace Brask
