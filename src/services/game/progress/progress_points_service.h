#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "core/containers.h"
#include "core/object.h"

namespace Brask {

/// Reads the server's timelines of long-running work, so that timers run smoothly between pushes. Times are
/// milliseconds on the universe clock. An absent state or an empty timeline gives 0 unless noted.
class IProgressPointsService : public virtual Object {
public:
    using Progress = Ref<ProgressPointsStateData>;

    /// Replaces the rates of that kind of work.
    virtual void UpdateProgressPointsRate(const Ref<ProgressPointsRateStateData>& progressPointsRate) = 0;
    virtual int64_t GetLastUpdateTime(const Progress& progressState) const = 0;
    virtual int64_t GetCompletedProgressPoints(const Progress& progressState) const = 0;
    virtual int64_t GetRequiredProgressPoints(const Progress& progressState) const = 0;
    virtual int64_t GetEstimatedCompletionTime(const Progress& progressState) const = 0;
    /// The whole duration, judged by the time and the fraction of the work that are left.
    virtual int64_t GetExtrapolatedDuration(const Progress& progressState) const = 0;
    virtual int64_t GetEstimatedItemCompletionTime(const Progress& progressState, int64_t itemAmount) const = 0;
    virtual int64_t GetCompletedItemAmount(const Progress& progressState, int64_t currentTime) const = 0;
    /// How long that much work takes at the player's rates; never below 0.
    virtual int64_t GetEstimatedDuration(int64_t remainingProgressPoints, ProgressType type,
                                         int64_t currentTime) const = 0;
    /// Items count from 1.
    virtual int64_t GetEstimatedItemStartTime(const Progress& progressState, int64_t itemAmount) const = 0;
    /// 1 for work that is no batch.
    virtual int64_t GetTotalItemCount(const Progress& progressState) const = 0;
};

/// Keeps the latest rates of each kind of work.
class ProgressPointsService final : public IProgressPointsService {
public:
    void UpdateProgressPointsRate(const Ref<ProgressPointsRateStateData>& progressPointsRate) override;
    int64_t GetLastUpdateTime(const Progress& progressState) const override;
    int64_t GetCompletedProgressPoints(const Progress& progressState) const override;
    int64_t GetRequiredProgressPoints(const Progress& progressState) const override;
    int64_t GetEstimatedCompletionTime(const Progress& progressState) const override;
    int64_t GetExtrapolatedDuration(const Progress& progressState) const override;
    int64_t GetEstimatedItemCompletionTime(const Progress& progressState, int64_t itemAmount) const override;
    int64_t GetCompletedItemAmount(const Progress& progressState, int64_t currentTime) const override;
    int64_t GetEstimatedDuration(int64_t remainingProgressPoints, ProgressType type,
                                 int64_t currentTime) const override;
    int64_t GetEstimatedItemStartTime(const Progress& progressState, int64_t itemAmount) const override;
    int64_t GetTotalItemCount(const Progress& progressState) const override;

    /// 0 when there is no estimate: the rates have not arrived, or the last one is 0.
    int64_t GetEstimatedCompletionTime(int64_t remainingProgressPoints, ProgressType type, int64_t currentTime) const;

private:
    Map<ProgressType, Ref<ProgressPointsRateStateData>> m_progressPointsRates;
};

}  // namespace Brask
