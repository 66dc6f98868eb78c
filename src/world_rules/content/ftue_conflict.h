#pragma once

#include "components/forward.h"
#include "core/fields.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

class IServiceContext;
class FTUESectorContent;
class ITimeProvider;

/// A score that grows at a steady rate from a sample, read on the time provider's clock. The sector summary reports
/// the sample, so the client's conflict screens grow it the same way.
class FTUELinearGrowthScore final : public Object {
public:
    static void Describe(Fields<FTUELinearGrowthScore>& fields);

    /// Binds the clock that the score is read on; a restored score needs it again.
    void Bind(IServiceContext& services);
    void SetData(int64_t sampleTime, float sampleValue, float growthRateInSeconds);
    float CalculateValueAtTime(int64_t timeMillis) const;
    float CalculateCurrentValue() const;
    /// The current value rounded to the nearest integer, halves to even.
    int64_t AsLong() const;
    /// The time provider's now.
    int64_t NowMillis() const;

    static constexpr const char* NAME = "AttackersScore";

    String Name = NAME;
    int64_t SampleTime = 0;
    float SampleValue = 0;
    float GrowthRateInSeconds = 0;

private:
    Ref<ITimeProvider> m_timeProvider;
};

/// A span in both real time (the device clock) and galaxy time (the world's clock).
class FTUEScheduledInterval final : public Object {
public:
    static void Describe(Fields<FTUEScheduledInterval>& fields);

    int64_t RealTimeStartDate = 0;
    int64_t RealTimeEndDate = 0;
    int64_t GalaxyTimeStartDate = 0;
    int64_t GalaxyTimeEndDate = 0;
};

class FTUEConflictPhaseSchedule final : public Object {
public:
    static void Describe(Fields<FTUEConflictPhaseSchedule>& fields);

    void CreateNew(int32_t index, const FTUEScheduledInterval& overallInterval, const ConflictDefinitionData& conflict,
                   bool isDominionControlled);
    /// Phase i starts i hours after the conflict and lasts 45 minutes.
    void SetTimes(const FTUEScheduledInterval& overallInterval);

    Ref<FTUEScheduledInterval> ScheduledInterval;
    int32_t PhaseIndex = 0;
    String PhaseEntityId;
    String PrizetrackName;
    std::vector<String> BeachheadPlanetUnlockOrder;
    std::vector<int32_t> BeachheadPointThrehold;
};

class FTUEConflictDetailSchedule final : public Object {
public:
    static void Describe(Fields<FTUEConflictDetailSchedule>& fields);

    void CreateNew(IFTUEWorldHost& ftueService, const FTUESectorContent& sector,
                   const ConflictDefinitionData& conflict);
    /// Two hours ago to one hour from now, in both clocks.
    void SetTimes(IFTUEWorldHost& ftueService);
    void SetEndTime(IFTUEWorldHost& ftueService, int32_t phaseIndex, int64_t secondsTillEnd);

    Ref<FTUEScheduledInterval> ScheduledInterval;
    int32_t MaximumPhases = 3;
    std::vector<Ref<FTUEConflictPhaseSchedule>> PhaseSchedules;
};

class FTUEConflictPOISummary final : public Object {
public:
    static void Describe(Fields<FTUEConflictPOISummary>& fields);

    void CreateNew(const String& spaceNode, const String& faction);

    /// The planet node's template.
    String SpaceNode;
    String OwnerFaction;
};

class FTUEConflictPhaseSummary final : public Object {
public:
    static void Describe(Fields<FTUEConflictPhaseSummary>& fields);

    void CreateNew(int32_t index, const FTUESectorContent& sector, IServiceContext& services);

    bool CurrentlyActive = false;
    int32_t PhaseIndex = 0;
    std::vector<Ref<FTUEConflictPOISummary>> PoiSummaries;
    Map<String, float> FactionPointsPerMinute;
    Map<String, int32_t> FactionScores;
    Map<String, int32_t> Beachheads;
    String Defender;
    Ref<FTUELinearGrowthScore> AttackerScore;
};

/// The scripted conflict of a local sector: phases 0 and 1 are over, phase 2 has just begun.
class FTUEConflict final : public Object {
public:
    static void Describe(Fields<FTUEConflict>& fields);

    void CreateNew(IServiceContext& services, IFTUEWorldHost& ftueService, const FTUESectorContent& sector,
                   const String& conflictTemplate);
    /// Times the schedule again from now, and binds the scores to the clock.
    void SetupUnsavedReferences(IServiceContext& services, IFTUEWorldHost& ftueService,
                                const FTUESectorContent& sector);

    static constexpr int64_t HOUR_MS = 3600 * 1000;
    static constexpr int64_t PHASE_MS = 1000 * 60 * 45;

    int64_t MessageTimestamp = 0;
    Ref<FTUEConflictDetailSchedule> ConflictSchedule;
    bool Active = false;
    Ref<FTUEConflictPhaseSummary> CurrentConflictPhaseSummary;
    int32_t CurrentPhaseIndex = 2;
    std::vector<Ref<FTUEConflictPhaseSummary>> CompletedPhaseSummaries;
    String Defender;
};

}  // namespace Brask
