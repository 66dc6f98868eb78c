/*
 * Declares a set of static builders that hold no state of their own: each takes the caller's
 * `FlatBufferBuilder` and a content object and returns the offset of one finished table. Some
 * results are roots of a message, others are child tables that another builder stores in a field.
 * A child must be built before its parent table is opened, and both must use the same `fbb`.
 */
#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
// Declarations are enough here, since `Offset<T>` is only a position tagged with its table type.
// Code that opens or reads such a table has to include the generated schema header itself.
struct Cargo;
struct FleetActivitySummary;
struct FleetAllianceSummary;
struct FleetGroupSummary;
struct FleetStationed;
struct FleetStrength;
struct FleetSummary;
struct FleetTravel;
struct FleetUnitStacks;
struct MiningActivityDetail;
struct PositionKey;
struct PVEFleetSpawnDetails;
struct SectorPosition;
struct StationedFleetsAggregate;
struct StationedFleetsFactionAggregate;
struct UnitStack;
struct UnitSummary;
}  // namespace Generated::FlatBufferData

namespace Brask {

// Used by reference only, so a change in a content class does not force each user of this header
// to recompile.
class FTUEFactionFleets;
class FTUEFleet;
class FTUEFleetGroup;
class FTUEFleetStrength;
class FTUEPositionKey;
class FTUEPveFleetSpawnDetails;
class FTUESectorPosition;
class FTUESpaceNodeContent;
class FTUEUnitStack;

/// The tables of the local fleets, the inbound fleet groups and the fleets stationed at a node. Fleet-keyed tables
/// carry the fleet's id and the empty template.
class FleetFBBuilder : public FBBuilderHelpers {
public:
    // Throws when the fleet has no strength. A missing rally is accepted and leaves that field
    // out.
    static Offset<Generated::FlatBufferData::FleetSummary> BuildActiveFleet(FlatBufferBuilder& fbb,
                                                                            const FTUEFleet& fleet);
    /// Throws for a fleet that does not travel.
    static Offset<Generated::FlatBufferData::FleetTravel> BuildActiveFleetTravel(FlatBufferBuilder& fbb,
                                                                                 const FTUEFleet& fleet);
    /// Throws for a fleet that is not stationed.
    static Offset<Generated::FlatBufferData::FleetStationed> BuildActiveFleetStationed(FlatBufferBuilder& fbb,
                                                                                       const FTUEFleet& fleet);
    // Works for any fleet, whether it travels, mines or stands still.
    static Offset<Generated::FlatBufferData::FleetActivitySummary> BuildActiveFleetActivity(FlatBufferBuilder& fbb,
                                                                                            const FTUEFleet& fleet);
    // Lists the fleet's stacks with counts and health. The handles in the list must not be null.
    static Offset<Generated::FlatBufferData::FleetUnitStacks> BuildActiveFleetUnit(FlatBufferBuilder& fbb,
                                                                                   const FTUEFleet& fleet);
    /// Throws for a fleet that does not mine.
    static Offset<Generated::FlatBufferData::MiningActivityDetail> BuildActiveFleetMining(FlatBufferBuilder& fbb,
                                                                                          const FTUEFleet& fleet);
    // Needs a cargo object on the fleet, even when the fleet carries nothing.
    static Offset<Generated::FlatBufferData::Cargo> BuildActiveFleetCargo(FlatBufferBuilder& fbb,
                                                                          const FTUEFleet& fleet);
    // A child table without an envelope, shared by fleets, fleet groups and faction aggregates.
    static Offset<Generated::FlatBufferData::FleetStrength> BuildFleetStrength(FlatBufferBuilder& fbb,
                                                                               const FTUEFleetStrength& strength);
    // One point of a fleet's path. The key must have a position.
    static Offset<Generated::FlatBufferData::PositionKey> BuildPositionKey(FlatBufferBuilder& fbb,
                                                                           const FTUEPositionKey& key);
    // Node and sector ids are left out when absent; the coordinates are sent regardless.
    static Offset<Generated::FlatBufferData::SectorPosition> BuildSectorPosition(FlatBufferBuilder& fbb,
                                                                                 const FTUESectorPosition& position);
    // The full state of one stack, as opposed to `BuildUnitSummary`.
    static Offset<Generated::FlatBufferData::UnitStack> BuildUnitStack(FlatBufferBuilder& fbb,
                                                                       const FTUEUnitStack& stack);
    // Needs a destination and a strength. Fleet and player counts are taken from the group's
    // lists.
    static Offset<Generated::FlatBufferData::FleetGroupSummary> BuildFleetGroup(FlatBufferBuilder& fbb,
                                                                                const FTUEFleetGroup& group);
    /// The null offset for a node without faction fleets.
    static Offset<Generated::FlatBufferData::StationedFleetsAggregate> BuildStationedFleetsAggregates(
        FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node);
    // One entry of the node's aggregate. Needs a strength, while units and spawn details are
    // optional.
    static Offset<Generated::FlatBufferData::StationedFleetsFactionAggregate> BuildStationedFleetsFactionAggregate(
        FlatBufferBuilder& fbb, const FTUEFactionFleets& fleets);
    // Belongs inside a faction aggregate and carries no envelope.
    static Offset<Generated::FlatBufferData::PVEFleetSpawnDetails> BuildPveFleetSpawnDetails(
        FlatBufferBuilder& fbb, const FTUEPveFleetSpawnDetails& details);
    // Takes plain flags because the caller decides them; no content object is consulted.
    static Offset<Generated::FlatBufferData::FleetAllianceSummary> BuildFleetAllianceSummary(FlatBufferBuilder& fbb,
                                                                                             bool alliancePresent,
                                                                                             bool coalitionPresent);
    // Unit type and computed strength only, without counts or health.
    static Offset<Generated::FlatBufferData::UnitSummary> BuildUnitSummary(FlatBufferBuilder& fbb,
                                                                           const FTUEUnitStack& stack);
};

}  // namespace Brask
