/*
 * Stores timers as an end and a duration, and growing numbers as a sample with a rate, and derives
 * the rest on reading. Writers put all the numbers in place before the model's own change event
 * goes out, so its listeners do not see a half-written state.
 */
#include "foundation/binding/models/timer_models.h"

#include "core/numbers.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"

namespace Brask {

void BoundedTimerModel::SetByEndTimeAndDuration(int64_t endTimestamp, int64_t durationInMs) {
    // Kept in a local so that both writes happen; inside the condition, `||` would skip the second
    // write once the first had changed something.
    const bool endChanged = m_endTimeModel->SetValue(endTimestamp);
    if (m_durationModel->SetValue(durationInMs) || endChanged) OnPropertyChanged();
}

void BoundedTimerModel::SetByStartAndEndTime(int64_t startTimestamp, int64_t endTimestamp) {
    // A start of 1000 and an end of 4000 store a duration of 3000, from which StartTimestamp gets
    // 1000 back.
    SetByEndTimeAndDuration(endTimestamp, WrappingSubtract(endTimestamp, startTimestamp));
}

void BoundedTimerModel::Clear() {
    const bool durationChanged = m_durationModel->SetValue(0);
    if (m_endTimeModel->SetValue(0) || durationChanged) OnPropertyChanged();
}

int64_t BoundedTimerModel::StartTimestamp() const {
    return WrappingSubtract(EndTimestamp(), Duration());
}

LinearGrowthNumberModel::LinearGrowthNumberModel(String name, int64_t sampleTime, float sampleValue,
                                                 float growthRateInSeconds, IServiceContext& services)
    : ModelBase(std::move(name)),
      SampleTime(sampleTime),
      SampleValue(sampleValue),
      GrowthRateInSeconds(growthRateInSeconds),
      m_timeProvider(services.GetProvider<ITimeProvider>()) {}

void LinearGrowthNumberModel::SetData(int64_t sampleTime, float sampleValue, float growthRate) {
    SampleTime = sampleTime;
    SampleValue = sampleValue;
    GrowthRateInSeconds = growthRate;
    OnPropertyChanged();
}

float LinearGrowthNumberModel::CalculateValueAtTime(int64_t timeMillis) const {
    // A sample of 10 at 1000 with rate 2 gives 10 + 2 * 2500 / 1000 = 15 at 3500. The times are
    // subtracted as integers first: near 1.7e12 ms, neighbouring floats lie 131072 ms apart. Times
    // before the sample extrapolate backwards.
    return SampleValue + GrowthRateInSeconds * static_cast<float>(WrappingSubtract(timeMillis, SampleTime)) / 1000;
}

float LinearGrowthNumberModel::CalculateCurrentValue() const {
    return CalculateValueAtTime(m_timeProvider->NowMillis());
}

int LinearGrowthNumberModel::AsInt() const {
    return RoundToInt(CalculateCurrentValue());
}

int64_t LinearGrowthNumberModel::AsLong() const {
    return ToLong(RoundHalfEven(CalculateCurrentValue()));
}

bool LinearGrowthNumberModel::AsBool() const {
    return !Approximately(CalculateCurrentValue(), 0);
}

}  // namespace Brask
