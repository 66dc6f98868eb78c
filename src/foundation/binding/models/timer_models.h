#pragma once

#include "foundation/binding/models/primitive_models.h"

// Times are milliseconds; time stamps count from 1970 on the server's clock.

namespace Brask {

class IServiceContext;
class ITimeProvider;

/// A timer as its "Duration" and "EndTime". It does not run: views work out its progress from the clock. A change of
/// either number is also a change of the timer.
class BoundedTimerModel : public ModelBase {
public:
    using ModelBase::ModelBase;

    void SetByEndTimeAndDuration(int64_t endTimestamp, int64_t durationInMs);
    void SetByStartAndEndTime(int64_t startTimestamp, int64_t endTimestamp);
    void Clear();

    int64_t StartTimestamp() const;
    int64_t EndTimestamp() const { return m_endTimeModel->Get(); }
    int64_t Duration() const { return m_durationModel->Get(); }

private:
    Ref<LongModel> m_durationModel = Add<LongModel>("Duration");
    Ref<LongModel> m_endTimeModel = Add<LongModel>("EndTime");
};

/// A number that grows steadily from the server's last sample, and is worked out whenever it is read.
class LinearGrowthNumberModel : public ModelBase, public IPrimitiveDataModel {
public:
    LinearGrowthNumberModel(String name, int64_t sampleTime, float sampleValue, float growthRateInSeconds,
                            IServiceContext& services);

    /// Unlike writing the fields, this raises a change.
    void SetData(int64_t sampleTime, float sampleValue, float growthRate);
    float CalculateValueAtTime(int64_t timeMillis) const;
    float CalculateCurrentValue() const;

    String AsString() const override { return GetValueObject().ToString(); }
    float AsFloat() const override { return CalculateCurrentValue(); }
    // Both round halves to even.
    int AsInt() const override;
    int64_t AsLong() const override;
    bool AsBool() const override;
    Value GetValueObject() const override { return CalculateCurrentValue(); }

    int64_t SampleTime;
    float SampleValue;
    /// Growth per second.
    float GrowthRateInSeconds;

private:
    Ref<ITimeProvider> m_timeProvider;
};

}  // namespace Brask
