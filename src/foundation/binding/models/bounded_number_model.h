#pragma once

#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

/// A number between two bounds, with the sub-models "Min", "Max", "Current" and "Ratio". As a value it is the current
/// one, which is clamped whenever it changes; changing a bound does not move it.
class BoundedNumberModel : public NamedModelCollection, public IPrimitiveModel, public IPrimitiveDataModel {
public:
    using Number = Ref<PrimitiveNumericModelBase>;

    /// The sub-models are of the kind of `min`: int, long or float.
    BoundedNumberModel(String name, const Value& min, const Value& max, const Value& current);

    void SetCurrentValue(const Value& value) { Current->Set(value); }
    void SetMinValue(const Value& value) { Min->Set(value); }
    void SetMaxValue(const Value& value) { Max->Set(value); }
    void SetRange(const Value& min, const Value& max, const Value& current);
    void ClampCurrentToBounds();

    bool DoesStringRequireLocalization() const override { return false; }
    void Set(const Value& value) override { Current->Set(value); }
    String AsString() const override { return Current->AsString(); }
    float AsFloat() const override { return Current->AsFloat(); }
    int AsInt() const override { return Current->AsInt(); }
    int64_t AsLong() const override { return Current->AsLong(); }
    bool AsBool() const override { return Current->AsBool(); }
    /// The current sub-model itself.
    Value GetValueObject() const override { return Current; }
    /// "Set", and "Increment" and "Decrement" within the limits.
    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;

    const Number Min;
    const Number Max;
    const Number Current;
    Event<const Ref<BoundedNumberModel>&> SetActionHandled;
    Event<const Ref<BoundedNumberModel>&> IncrementActionHandled;
    Event<const Ref<BoundedNumberModel>&> DecrementActionHandled;

protected:
    Number AddNumber(String name, Value::Kind kind, const Value& value);
    float RatioOf(const Number& number) const;
    // What the current value is kept between.
    virtual const Number& LowerLimit() const { return Min; }
    virtual const Number& UpperLimit() const { return Max; }

private:
    void OnMinChanged(const PropertyChangedEventArgs&) { Report("Min"); }
    void OnMaxChanged(const PropertyChangedEventArgs&) { Report("Max"); }
    void OnCurrentChanged(const PropertyChangedEventArgs&);
    void Report(std::string_view property);
    bool HandleSet(const Value& value);

    Ref<FloatModel> m_ratioModel = Add<FloatModel>("Ratio");
};

/// Adds inner limits, "SoftMin" and "SoftMax": a slider shows the whole range, but only the part between these can be
/// chosen. They are pulled back inside the bounds with the deferred events.
class SoftBoundedNumberModel : public BoundedNumberModel {
public:
    SoftBoundedNumberModel(String name, const Value& min, const Value& max, const Value& current);

    void SetSoftMinValue(const Value& value) { SoftMin->Set(value); }
    void SetSoftMaxValue(const Value& value) { SoftMax->Set(value); }

    const Number SoftMin;
    const Number SoftMax;

private:
    const Number& LowerLimit() const override { return SoftMin; }
    const Number& UpperLimit() const override { return SoftMax; }
    void OnLimitChanged(const PropertyChangedEventArgs&);
    void UpdateSoftRatios();

    Ref<FloatModel> m_softMaxRatioModel = Add<FloatModel>("SoftMaxRatio");
    Ref<FloatModel> m_softMinRatioModel = Add<FloatModel>("SoftMinRatio");
};

}  // namespace Brask
