/*
 * Turns timelines of progress into times and amounts. In a state's timeline the front entry is the
 * last update and the back entry the finish, while batches have a second timeline that counts
 * finished items; all of them must be in order of time. Work that is given only as a number of
 * points is estimated from the rates kept by `UpdateProgressPointsRate`, the only state here, by
 * walking through the periods in which each rate holds.
 */
#include "services/game/progress/progress_points_service.h"

#include "components/messages/progress.h"
#include "core/numbers.h"

namespace Brask {
namespace {

// Must hold before `front()` or `back()` is called, as neither may be used on an empty timeline.
bool HasTimeline(const Ref<ProgressPointsStateData>& state) {
    return state && !state->ProgressTimeline.empty();
}

/// Only whole seconds count.
int64_t MillisecondsToEarn(int64_t points, int64_t rate) {
    // 7 points at a rate of 2 take 3 whole seconds, so 3,000. The rate must not be 0, which the
    // callers check.
    return ToLong(1000.0f * static_cast<float>(Divide(points, rate)));
}

/// How long a piece of work takes in all, when what remains after `done` of `required` takes `timeLeft`.
int64_t Extrapolate(int64_t timeLeft, int64_t done, int64_t required) {
    // Divides the time left by the fraction left: with 25 of 100 done and 30,000 to go, 30,000 /
    // 0.75 gives 40,000 in all.
    return ToLong(static_cast<float>(timeLeft) / (1 - static_cast<float>(done) / static_cast<float>(required)));
}

}  // namespace

void ProgressPointsService::UpdateProgressPointsRate(const Ref<ProgressPointsRateStateData>& progressPointsRate) {
    // The argument must not be null. The new rates replace the old ones whole; timelines are not
    // merged.
    m_progressPointsRates.Set(progressPointsRate->ProgressType, progressPointsRate);
}

int64_t ProgressPointsService::GetLastUpdateTime(const Progress& progressState) const {
    return HasTimeline(progressState) ? progressState->ProgressTimeline.front()->UniverseTime : 0;
}

int64_t ProgressPointsService::GetCompletedProgressPoints(const Progress& progressState) const {
    return HasTimeline(progressState) ? progressState->ProgressTimeline.front()->CompletedValue : 0;
}

int64_t ProgressPointsService::GetRequiredProgressPoints(const Progress& progressState) const {
    return HasTimeline(progressState) ? progressState->ProgressTimeline.back()->CompletedValue : 0;
}

int64_t ProgressPointsService::GetEstimatedCompletionTime(const Progress& progressState) const {
    return HasTimeline(progressState) ? progressState->ProgressTimeline.back()->UniverseTime : 0;
}

int64_t ProgressPointsService::GetExtrapolatedDuration(const Progress& progressState) const {
    if (!HasTimeline(progressState)) return 0;
    return Extrapolate(WrappingSubtract(GetEstimatedCompletionTime(progressState), GetLastUpdateTime(progressState)),
                       GetCompletedProgressPoints(progressState), GetRequiredProgressPoints(progressState));
}

int64_t ProgressPointsService::GetEstimatedItemCompletionTime(const Progress& progressState, int64_t itemAmount) const {
    if (!progressState) return 0;
    for (const auto& entry : progressState->ItemCompletionTimeLine) {
        // One entry can finish several items, so the first that reaches the amount counts. With 2
        // items at 1,000 and 5 at 4,000, item 3 is done at 4,000; an amount of 6 falls through to
        // the end of the whole work.
        if (entry->CompletedValue >= itemAmount) return entry->UniverseTime;
    }
    return GetEstimatedCompletionTime(progressState);
}

int64_t ProgressPointsService::GetCompletedItemAmount(const Progress& progressState, int64_t currentTime) const {
    if (!progressState) return 0;
    int64_t completed = 0;
    for (const auto& entry : progressState->ItemCompletionTimeLine) {
        // Stops at the first entry in the future, which relies on rising times. With the same
        // entries, a clock at 3,999 gives 2 and one at 4,000 gives 5.
        if (entry->UniverseTime > currentTime) break;
        completed = entry->CompletedValue;
    }
    return completed;
}

int64_t ProgressPointsService::GetEstimatedDuration(int64_t remainingProgressPoints, ProgressType type,
                                                    int64_t currentTime) const {
    const int64_t end = GetEstimatedCompletionTime(remainingProgressPoints, type, currentTime);
    // A missing estimate comes back as 0, and 0 minus the current time is negative, so the limit
    // turns it into a duration of 0.
    return std::max<int64_t>(0, WrappingSubtract(end, currentTime));
}

int64_t ProgressPointsService::GetEstimatedItemStartTime(const Progress& progressState, int64_t itemAmount) const {
    const int64_t itemCount = GetTotalItemCount(progressState);
    const int64_t perItem = itemCount == 0 ? 0 : Divide(GetRequiredProgressPoints(progressState), itemCount);
    const int64_t itemsBefore = WrappingSubtract(itemAmount, 1);
    // The points that have gone into this item, taking all items as equally large. With 300 points
    // for 3 items and 150 done, item 2 has 50 and item 3 has -50.
    const int64_t spent =
        WrappingSubtract(GetCompletedProgressPoints(progressState), WrappingMultiply(perItem, itemsBefore));
    // An item without points has not begun, so it starts when the one before it is finished.
    if (spent <= 0) return GetEstimatedItemCompletionTime(progressState, itemsBefore);
    const int64_t end = GetEstimatedItemCompletionTime(progressState, itemAmount);
    // Goes back from the item's end by its whole duration. If item 2 above ends at 20,000 and the
    // last update was at 15,000, the 5,000 left are half of 10,000, so it began at 10,000.
    return WrappingSubtract(end, Extrapolate(WrappingSubtract(end, GetLastUpdateTime(progressState)), spent, perItem));
}

int64_t ProgressPointsService::GetTotalItemCount(const Progress& progressState) const {
    if (!progressState || progressState->ItemCompletionTimeLine.empty()) return 1;
    return progressState->ItemCompletionTimeLine.back()->CompletedValue;
}

int64_t ProgressPointsService::GetEstimatedCompletionTime(int64_t remainingProgressPoints, ProgressType type,
                                                          int64_t currentTime) const {
    const auto rates = m_progressPointsRates.GetOrDefault(type);
    if (!rates || rates->Timeline.empty()) return 0;
    const auto& timeline = rates->Timeline;
    int64_t points = remainingProgressPoints, time = currentTime;
    // Entry i holds from its own time up to that of the next. Take a rate of 2 from 0 and 5 from
    // 10,000, with 40 points to earn at 4,000: the first period yields 12 in its 6 seconds, and
    // the other 28 take 5 whole seconds at the last rate, which ends at 15,000.
    for (size_t i = 0; i + 1 < timeline.size() && points > 0; ++i) {
        const int64_t rate = timeline[i]->Rate, periodEnd = timeline[i + 1]->UniverseTime;
        if (time < timeline[i]->UniverseTime || time >= periodEnd) continue;
        const int64_t periodLeft = WrappingSubtract(periodEnd, time);
        // A rate of 0 earns nothing and cannot be divided by, so the time just moves on to the end
        // of the period.
        if (rate != 0) {
            const int64_t needed = MillisecondsToEarn(points, rate);
            if (periodLeft >= needed) return WrappingAdd(time, needed);
        }
        points = WrappingSubtract(points, WrappingMultiply(rate, ToLong(static_cast<float>(periodLeft) / 1000)));
        time = periodEnd;
    }
    const int64_t lastRate = timeline.back()->Rate;
    // The last rate has no end, so it covers all that remains. If it is 0 the work would never
    // finish, and 0 stands for no estimate.
    return lastRate == 0 ? 0 : WrappingAdd(time, MillisecondsToEarn(points, lastRate));
}

}  // namespace Brask
