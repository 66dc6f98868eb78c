#pragma once

#include "world_rules/wire/fb_builder_helpers.h"

namespace Generated::FlatBufferData {
struct AsteroidFieldSummary;
struct ConflictDetailSchedule;
struct ConflictPhaseSchedule;
struct ConflictPhaseSummary;
struct ConflictPOISummary;
struct ConflictSummary;
struct NullableDateLong;
struct ScheduledInterval;
struct SectorOnSubscribe;
struct SectorSummary;
}  // namespace Generated::FlatBufferData

namespace Brask {

class FTUEAsteroidField;
class FTUEConflict;
class FTUEConflictDetailSchedule;
class FTUEConflictPhaseSchedule;
class FTUEConflictPhaseSummary;
class FTUEConflictPOISummary;
class FTUEScheduledInterval;
class FTUESectorContent;

/// The tables of one local sector and its conflict.
class SectorFBBuilder : public FBBuilderHelpers {
public:
    /// What the sector's subscription starts with.
    static Offset<Generated::FlatBufferData::SectorOnSubscribe> BuildSectorOnSubscribe(FlatBufferBuilder& fbb,
                                                                                       const FTUESectorContent& sector);
    static Offset<Generated::FlatBufferData::SectorSummary> BuildSectorSummary(FlatBufferBuilder& fbb,
                                                                               const FTUESectorContent& sector);
    static Offset<Generated::FlatBufferData::AsteroidFieldSummary> BuildAsteroidField(FlatBufferBuilder& fbb,
                                                                                      const FTUEAsteroidField& field);
    /// The points of interest name their planets by template; the table names them by the `sector`'s node ids.
    static Offset<Generated::FlatBufferData::ConflictSummary> BuildConflictSummary(FlatBufferBuilder& fbb,
                                                                                   const FTUEConflict& conflict,
                                                                                   const FTUESectorContent& sector);
    static Offset<Generated::FlatBufferData::ConflictDetailSchedule> BuildConflictSchedule(
        FlatBufferBuilder& fbb, const FTUEConflictDetailSchedule& schedule);
    /// Throws when the phase's index is not one of the schedule's phases.
    static Offset<Generated::FlatBufferData::ConflictPhaseSummary> BuildConflictPhaseSummary(
        FlatBufferBuilder& fbb, const FTUEConflictPhaseSummary& phase, const FTUEConflictDetailSchedule& schedule,
        const FTUESectorContent& sector);
    static Offset<Generated::FlatBufferData::ConflictPhaseSchedule> BuildConflictPhaseSchedule(
        FlatBufferBuilder& fbb, const FTUEConflictPhaseSchedule& phase);
    static Offset<Generated::FlatBufferData::ConflictPOISummary> BuildConflictPOISummary(
        FlatBufferBuilder& fbb, const FTUEConflictPOISummary& poi, const FTUESectorContent& sector);
    static Offset<Generated::FlatBufferData::ScheduledInterval> BuildScheduledInterval(
        FlatBufferBuilder& fbb, const FTUEScheduledInterval& interval);
    /// A time in milliseconds; 0 is written as 0.
    static Offset<Generated::FlatBufferData::NullableDateLong> BuildNullableLong(FlatBufferBuilder& fbb, int64_t time);
};

}  // namespace Brask
