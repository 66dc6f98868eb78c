/*
 * Declares the static functions that turn a space node and its parts into FlatBuffers tables. Each
 * takes the builder to write into and returns the offset of a finished table, valid only within
 * that same builder. The functions keep no state, and callers must not have a table open in the
 * builder, because FlatBuffers forbids nesting.
 */
#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
// Names are enough here, since the tables appear only as the type argument of Offset. The
// generated schema headers are needed just where tables are filled.
struct CombatRoundSummary;
struct DamageAmounts;
struct FactionCombatRoundSummary;
struct FactionUnitStatus;
struct FleetActivityDetail;
struct FleetDepartures;
struct FleetDepartureSummary;
struct MiningActivityDetail;
struct SpaceNodeActivities;
struct SpaceNodeSummary;
struct UnitStatus;
struct UnitTypeCombatRoundSummary;
}  // namespace Generated::FlatBufferData

namespace Brask {

// Taken by reference only, so the content headers stay out of this one; a caller that passes such
// an object includes its header itself.
class FTUEDamageAmounts;
class FTUEFactionCombatRoundSummary;
class FTUEFactionFleets;
class FTUESpaceNodeContent;
class FTUEUnitStack;
class FTUEUnitTypeCombatRoundSummary;

/// The tables of one local space node, keyed by the node's id and template.
class SpaceNodeFBBuilder : public FBBuilderHelpers {
public:
    // Throws for a node without a sector. The governor, occupation points and trend are left out
    // when unset.
    static Offset<Generated::FlatBufferData::SpaceNodeSummary> BuildSpaceNodeSummary(FlatBufferBuilder& fbb,
                                                                                     const FTUESpaceNodeContent& node);
    /// What the node's subscription starts with; `currentTime` in milliseconds.
    static Offset<Generated::FlatBufferData::SpaceNodeActivities> BuildSpaceNodeActivities(
        FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node, int64_t currentTime);
    // Lists each faction entry of the node; with none, the status vector is empty.
    static Offset<Generated::FlatBufferData::FleetActivityDetail> BuildFleetActivity(FlatBufferBuilder& fbb,
                                                                                     const FTUESpaceNodeContent& node);
    // Fleet strength and spawn details are optional in the result.
    static Offset<Generated::FlatBufferData::FactionUnitStatus> BuildFactionUnitStatus(FlatBufferBuilder& fbb,
                                                                                       const FTUEFactionFleets& fleets);
    /// `activeCount` is the side's ships of the stack that are still fit to fight.
    static Offset<Generated::FlatBufferData::UnitStatus> BuildUnitStatus(FlatBufferBuilder& fbb,
                                                                         const FTUEUnitStack& stack,
                                                                         int64_t activeCount);
    /// Throws for a node without a mining activity.
    static Offset<Generated::FlatBufferData::MiningActivityDetail> BuildMiningActivity(FlatBufferBuilder& fbb,
                                                                                       const FTUESpaceNodeContent& node,
                                                                                       int64_t currentTime);
    /// Throws for a node without a combat round.
    static Offset<Generated::FlatBufferData::CombatRoundSummary> BuildCombatRoundSummary(
        FlatBufferBuilder& fbb, const FTUESpaceNodeContent& node);
    // Throws when one of the side's five damage amounts is null.
    static Offset<Generated::FlatBufferData::FactionCombatRoundSummary> BuildFactionCombatRoundSummary(
        FlatBufferBuilder& fbb, const FTUEFactionCombatRoundSummary& summary);
    // Keys and values are parallel vectors, matched by index.
    static Offset<Generated::FlatBufferData::DamageAmounts> BuildDamageAmounts(FlatBufferBuilder& fbb,
                                                                               const FTUEDamageAmounts& amounts);
    // Throws when a strength or a damage amount of the unit type is null.
    static Offset<Generated::FlatBufferData::UnitTypeCombatRoundSummary> BuildUnitTypeCombatRoundSummary(
        FlatBufferBuilder& fbb, const FTUEUnitTypeCombatRoundSummary& summary);
    // The range is only written into the table; it does not filter the departures.
    static Offset<Generated::FlatBufferData::FleetDepartures> BuildFleetDepartures(FlatBufferBuilder& fbb,
                                                                                   const FTUESpaceNodeContent& node,
                                                                                   int64_t rangeStart,
                                                                                   int64_t rangeEnd);
    /// The null offset for an entry without an inbound fleet group.
    static Offset<Generated::FlatBufferData::FleetDepartureSummary> BuildFleetDepartureSummary(
        FlatBufferBuilder& fbb, const FTUEFactionFleets& fleets);
};

}  // namespace Brask
