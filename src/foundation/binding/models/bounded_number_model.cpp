/*
 * Keeps a number between two limits, publishes its position between them as a ratio, and handles
 * the actions that set or step it. A change of the number reaches `OnCurrentChanged`, which clamps
 * it before `Report` refreshes the ratio and tells the listeners. The soft variant adds a second
 * pair of limits, which it holds inside the outer pair, with ratios of their own.
 */
#include "foundation/binding/models/bounded_number_model.h"

#include "core/numbers.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/models/own_actions.h"

namespace Brask {
namespace {

using Kind = Value::Kind;

// The left number's kind decides for both, which works because the constructors give every number
// the kind of `min`. Whole numbers are compared as longs, since a float cannot tell 16777217 from
// 16777216.
bool IsBelow(const BoundedNumberModel::Number& left, const BoundedNumberModel::Number& right) {
    return left->GetValueType() == Kind::Float ? left->AsFloat() < right->AsFloat() : left->AsLong() < right->AsLong();
}

}  // namespace

BoundedNumberModel::BoundedNumberModel(String name, const Value& min, const Value& max, const Value& current)
    : NamedModelCollection(std::move(name)),
      Min(AddNumber("Min", min.GetKind(), min)),
      Max(AddNumber("Max", min.GetKind(), max)),
      Current(AddNumber("Current", min.GetKind(), current)) {
    m_subscriptions.Add(Min->PropertyChangedImmediate, Bind(this, &BoundedNumberModel::OnMinChanged));
    m_subscriptions.Add(Max->PropertyChangedImmediate, Bind(this, &BoundedNumberModel::OnMaxChanged));
    m_subscriptions.Add(Current->PropertyChangedImmediate, Bind(this, &BoundedNumberModel::OnCurrentChanged));
    // The subscriptions hear only later changes, so the first ratio is set here.
    m_ratioModel->SetValue(RatioOf(Current));
}

BoundedNumberModel::Number BoundedNumberModel::AddNumber(String name, Kind kind, const Value& value) {
    if (kind == Kind::Int) return Add<IntModel>(name, ToInt(value.ToInt64()));
    if (kind == Kind::Long || kind == Kind::ULong) return Add<LongModel>(name, value.ToInt64());
    return Add<FloatModel>(name, static_cast<float>(value.ToDouble()));
}

// Divides floats even for whole numbers: between 10 and 30, 15 gives 5 / 20 = 0.25.
float BoundedNumberModel::RatioOf(const Number& number) const {
    return (number->AsFloat() - Min->AsFloat()) / (Max->AsFloat() - Min->AsFloat());
}

// The limits go first, so that the new current value is clamped against them and not against the
// old range.
void BoundedNumberModel::SetRange(const Value& min, const Value& max, const Value& current) {
    Min->Set(min);
    Max->Set(max);
    Current->Set(current);
}

void BoundedNumberModel::ClampCurrentToBounds() {
    const Number& raised = IsBelow(Current, LowerLimit()) ? LowerLimit() : Current;
    // The upper limit is applied last and wins if the limits cross: with 8 below and 5 above, 6 is
    // raised to 8 and then cut to 5.
    const Number& clamped = IsBelow(UpperLimit(), raised) ? UpperLimit() : raised;
    // Compares which number was chosen, not its value, so a current value within the limits is not
    // written again.
    if (clamped != Current) Current->Set(clamped->GetValueObject());
}

void BoundedNumberModel::OnCurrentChanged(const PropertyChangedEventArgs&) {
    ClampCurrentToBounds();
    Report("Current");
}

void BoundedNumberModel::Report(std::string_view property) {
    // Set before the event, so that a listener reading the ratio finds it up to date.
    m_ratioModel->SetValue(RatioOf(Current));
    OnPropertyChanged(property);
}

bool BoundedNumberModel::HandleSet(const Value& value) {
    if (value.Is<String>()) {
        // Text that is no number counts as 0 and is then clamped: "abc" in a range of 1 to 50 ends
        // as 1.
        Current->Set(ToInt(TryParseDouble(value.As<String>()).value_or(0)));
    } else if (value.IsNumber() && !value.Is<double>()) {
        Current->Set(value);
    } else {
        return false;
    }
    // Clamped before the event, so that its listeners see the final value.
    ClampCurrentToBounds();
    SetActionHandled.Raise(this);
    return true;
}

bool BoundedNumberModel::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    using Self = BoundedNumberModel;
    // A step at a limit is taken, and changes nothing.
    static constexpr OwnAction<Self> Actions[] = {
        {"Set",
         [](Self& model, const Values& params) {
             return !params.empty() && model.HandleSet(params[0]) ? ActionResult::Handled : ActionResult::NotHandled;
         }},
        {"Increment",
         [](Self& model, const Values&) {
             // At the limit neither the number nor the event is touched, yet the action still
             // counts as handled.
             if (IsBelow(model.Current, model.UpperLimit())) {
                 model.Current->Increment();
                 model.IncrementActionHandled.Raise(&model);
             }
             return ActionResult::Handled;
         }},
        {"Decrement",
         [](Self& model, const Values&) {
             if (IsBelow(model.LowerLimit(), model.Current)) {
                 model.Current->Decrement();
                 model.DecrementActionHandled.Raise(&model);
             }
             return ActionResult::Handled;
         }},
    };
    return TakeOwnAction(Actions, *this, actionName, actionParams,
                         [&] { return RunActionHandler(actionName, actionParams); });
}

SoftBoundedNumberModel::SoftBoundedNumberModel(String name, const Value& min, const Value& max, const Value& current)
    : BoundedNumberModel(std::move(name), min, max, current),
      SoftMin(AddNumber("SoftMin", min.GetKind(), min)),
      SoftMax(AddNumber("SoftMax", min.GetKind(), max)) {
    for (const Number& limit : {Min, SoftMin, Max, SoftMax}) {
        m_subscriptions.Add(limit->PropertyChanged, Bind(this, &SoftBoundedNumberModel::OnLimitChanged));
    }
    UpdateSoftRatios();
}

void SoftBoundedNumberModel::OnLimitChanged(const PropertyChangedEventArgs&) {
    // A soft limit is only ever pulled inwards: when `Max` drops from 100 to 80, a `SoftMax` of 90
    // becomes 80, and stays there if `Max` grows again.
    if (IsBelow(SoftMin, Min)) SoftMin->Set(Min->GetValueObject());
    if (IsBelow(Max, SoftMax)) SoftMax->Set(Max->GetValueObject());
    UpdateSoftRatios();
}

void SoftBoundedNumberModel::UpdateSoftRatios() {
    // Equal limits would divide by zero, so the soft ratios keep their last values.
    if (Max->AsFloat() == Min->AsFloat()) return;
    m_softMaxRatioModel->SetValue(RatioOf(SoftMax));
    m_softMinRatioModel->SetValue(RatioOf(SoftMin));
}

}  // namespace Brask
