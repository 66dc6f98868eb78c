/*
 * Implements the number, bool and text models. Set converts a loose Value to the model's own type
 * and hands it to SetValue, which stores it and reports a change only if it differs. An action is
 * looked up in the table of the most derived class first, then in those of its bases, and finally
 * among the handlers of ModelBase. Create takes a model from the pool of its class and OnDispose
 * returns it, so state from the last life has to be overwritten in Create or cleared in
 * ResetForReuse.
 */
#include "foundation/binding/models/primitive_models.h"

#include "core/global.h"
#include "core/numbers.h"
#include "foundation/binding/models/model_object_pool.h"
#include "foundation/binding/models/own_actions.h"

namespace Brask {
namespace {

using Kind = Value::Kind;

constexpr float Epsilon = 0.0001f;

template <class T>
ModelObjectPool<T>& PoolOf() {
    return Global<ModelObjectPool<T>>::Get();
}

// Sets only the name. A recycled model still holds its last value, so each Create must write that
// too.
template <class T>
Ref<T> TakeFromPool(String name) {
    auto model = PoolOf<T>().GetObject();
    model->SetName(std::move(name));
    return model;
}

// An empty result means that the value has no reading as a T, and the caller then leaves the model
// as it is.
template <class T>
std::optional<T> NumberFrom(const Value& value) {
    constexpr bool isFloat = std::is_same_v<T, float>;
    switch (value.GetKind()) {
        case Kind::Bool:
        case Kind::Int: return static_cast<T>(value.ToInt64());
        case Kind::Long:
        // Whole-number models take these kinds; a float model refuses them.
        case Kind::ULong: return isFloat ? std::nullopt : std::optional(static_cast<T>(value.ToInt64()));
        case Kind::Float:
            if constexpr (isFloat) {
                return value.As<float>();
            } else {
                // Rounds down rather than toward zero: 2.7 gives 2 and -2.5 gives -3. Saturate
                // follows because a plain cast of a float outside the range of T is undefined.
                return Saturate<T>(std::floor(value.As<float>()));
            }
        case Kind::Text:
            if constexpr (isFloat) {
                // Commas are dropped for float models only, so "1,234.5" reads as 1234.5. The
                // whole-number parsers below get the text unchanged.
                return TryParseFloat(Replace(value.As<String>(), ",", ""));
            } else if constexpr (std::is_same_v<T, int>) {
                return TryParseInt(value.As<String>());
            } else {
                return TryParseLong(value.As<String>());
            }
        default: return std::nullopt;
    }
}

}  // namespace

bool PrimitiveModel::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    static constexpr OwnAction<PrimitiveModel> Actions[] = {
        {"Set",
         [](PrimitiveModel& model, const Values& params) {
             // Without a value the action is left to the handlers of ModelBase.
             if (params.empty()) return ActionResult::PassOn;
             if (params[0].GetKind() == Kind::Object)
                 throw InvalidCastError("A value model cannot be set to an object.");
             model.Set(params[0]);
             // Counts as handled whether or not the value changed anything.
             return ActionResult::Handled;
         }},
    };
    return TakeOwnAction(Actions, *this, actionName, actionParams,
                         [&] { return ModelBase::TryDefaultActionHandling(actionName, actionParams); });
}

bool PrimitiveNumericModelBase::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    using Self = PrimitiveNumericModelBase;
    static constexpr OwnAction<Self> Actions[] = {
        // Any other value is the plain value model's to take or refuse.
        {"Set",
         [](Self& model, const Values& params) {
             // Missing parameters are treated like a null value. Both pass on, as does a bool,
             // which PrimitiveModel then sets without raising SetActionHandled.
             const Kind kind = params.empty() ? Kind::Null : params[0].GetKind();
             if (kind != Kind::Int && kind != Kind::Long && kind != Kind::ULong && kind != Kind::Float &&
                 kind != Kind::Text)
                 return ActionResult::PassOn;
             model.Set(params[0]);
             // Raised after the value is stored, so listeners read the new number. It tells that
             // the action was taken, not that the number changed: setting 5 over 5 raises it too.
             model.SetActionHandled.Raise(&model);
             return ActionResult::Handled;
         }},
        {"Increment",
         [](Self& model, const Values&) {
             model.Increment();
             model.IncrementActionHandled.Raise(&model);
             return ActionResult::Handled;
         }},
        {"Decrement",
         [](Self& model, const Values&) {
             model.Decrement();
             model.DecrementActionHandled.Raise(&model);
             return ActionResult::Handled;
         }},
    };
    return TakeOwnAction(Actions, *this, actionName, actionParams,
                         [&] { return PrimitiveModel::TryDefaultActionHandling(actionName, actionParams); });
}

// The base call clears the common events, contexts and use counts; the events declared by this
// class must be cleared here, or listeners of the last life would hear the next one.
void PrimitiveNumericModelBase::ResetForReuse() {
    PrimitiveModel::ResetForReuse();
    SetActionHandled.Clear();
    IncrementActionHandled.Clear();
    DecrementActionHandled.Clear();
}

template <class T>
Ref<NumberModel<T>> NumberModel<T>::Create(String name, T initialValue) {
    auto model = TakeFromPool<NumberModel>(std::move(name));
    // Written directly rather than through SetValue, so that a fresh model starts without a change
    // event.
    model->m_value = initialValue;
    return model;
}

template <class T>
bool NumberModel<T>::Holds(T value) const {
    // Whole numbers are compared exactly because float cannot tell large ones apart: 16777217
    // would become 16777216 and pass as equal.
    return std::is_integral_v<T> ? value == m_value : Approximately(static_cast<float>(value), AsFloat());
}

template <class T>
bool NumberModel<T>::SetValue(T value) {
    // For floats the old value stays when the new one is only approximately equal, so tiny steps
    // are measured against the last stored value.
    if (Holds(value)) return false;
    m_value = value;
    OnPropertyChanged();
    return true;
}

template <class T>
void NumberModel<T>::Set(const Value& value) {
    if (const auto number = NumberFrom<T>(value)) SetValue(*number);
}

// Bypasses SetValue so that a change is reported even when the sum comes out the same, as with a
// float of 16777216 plus 1.
template <class T>
void NumberModel<T>::Step(int step) {
    if constexpr (std::is_integral_v<T>) {
        // Plain signed overflow would be undefined; this wraps around at the ends of the range.
        m_value = WrappingAdd(m_value, step);
    } else {
        m_value += step;
    }
    OnPropertyChanged();
}

template <class T>
String NumberModel<T>::AsString() const {
    // NaN is shown as empty text.
    return std::isnan(AsFloat()) ? "" : GetValueObject().ToString();
}

template <class T>
int NumberModel<T>::AsInt() const {
    // The dereference relies on NumberFrom having a result for Int, Long and Float whenever the
    // target is a whole number. Removing one of those cases would break it.
    return *NumberFrom<int>(m_value);
}

template <class T>
int64_t NumberModel<T>::AsLong() const {
    return *NumberFrom<int64_t>(m_value);
}

template <class T>
bool NumberModel<T>::AsBool() const {
    // Negative numbers are true as well. A float such as 0.00005 lies within Epsilon of zero and
    // reads as false.
    return std::abs(AsFloat()) > Epsilon;
}

template <class T>
bool NumberModel<T>::CompareValue(const Ref<ModelBase>& other) {
    const auto same = other.As<NumberModel>();
    // The number types do not mix: an IntModel of 5 differs from a LongModel of 5. The base call
    // adds the name and the sub-models.
    return same && Holds(same->m_value) && ModelBase::CompareValue(other);
}

template <class T>
void NumberModel<T>::OnDispose() {
    // Disposal listeners run first and can still read the value, which stays until the model is
    // reused.
    ModelBase::OnDispose();
    PoolOf<NumberModel>().PutObject(this);
}

template class NumberModel<int>;
template class NumberModel<int64_t>;
template class NumberModel<float>;

Ref<BoolModel> BoolModel::Create(String name, bool initialValue) {
    auto model = TakeFromPool<BoolModel>(std::move(name));
    model->m_value = initialValue;
    return model;
}

void BoolModel::SetValue(bool value) {
    // The exchange stores the value before the event, so immediate listeners read the new one.
    if (std::exchange(m_value, value) != value) OnPropertyChanged();
}

void BoolModel::Set(const Value& value) {
    // Only positive numbers are true here, unlike in NumberModel::AsBool: 0.5 sets true, 0 and -1
    // set false.
    if (value.Is<bool>() || value.Is<int>() || value.Is<float>()) SetValue(value.ToDouble() > 0);
}

bool BoolModel::CompareValue(const Ref<ModelBase>& other) {
    const auto same = other.As<BoolModel>();
    return same && same->m_value == m_value && ModelBase::CompareValue(other);
}

bool BoolModel::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    static constexpr OwnAction<BoolModel> Actions[] = {
        {"Toggle",
         [](BoolModel& model, const Values&) {
             model.ToggleValue();
             // Follows the property change that ToggleValue has already raised, since toggling
             // always alters the value.
             model.ToggleActionHandled.Raise(&model);
             return ActionResult::Handled;
         }},
    };
    return TakeOwnAction(Actions, *this, actionName, actionParams,
                         [&] { return PrimitiveModel::TryDefaultActionHandling(actionName, actionParams); });
}

void BoolModel::OnDispose() {
    ModelBase::OnDispose();
    PoolOf<BoolModel>().PutObject(this);
}

void BoolModel::ResetForReuse() {
    PrimitiveModel::ResetForReuse();
    ToggleActionHandled.Clear();
}

Ref<StringModel> StringModel::Create(String name, String initialValue, bool stringRequiresLocalization) {
    auto model = TakeFromPool<StringModel>(std::move(name));
    model->m_value = std::move(initialValue);
    model->m_requiresLocalization = stringRequiresLocalization;
    return model;
}

StringModel::StringModel(String name, String initialValue, bool stringRequiresLocalization)
    : PrimitiveModel(std::move(name)),
      m_value(std::move(initialValue)),
      m_requiresLocalization(stringRequiresLocalization) {}

// Null and "" compare as equal, so the null tests are needed to tell them apart.
void StringModel::SetValue(String value) {
    // Null over "" is no change, but "" over null is one.
    if (value == m_value && (value.IsNull() || !m_value.IsNull())) return;
    m_value = std::move(value);
    OnPropertyChanged();
}

void StringModel::Set(const Value& value) {
    if (value.Is<bool>()) {
        // Bools become digits, in a form that number models can parse back.
        SetValue(value.As<bool>() ? "1" : "0");
    } else if (value.Is<int>() || value.Is<float>()) {
        SetValue(value.ToString());
    } else if (auto text = value.TryAs<String>()) {
        SetValue(*std::move(text));
    }
}

void StringModel::SetRequiresLocalization(bool requiresLocalization) {
    // The stored text is the same, but what a view shows may not be, so this counts as a change.
    if (std::exchange(m_requiresLocalization, requiresLocalization) != requiresLocalization) OnPropertyChanged();
}

bool StringModel::CompareValue(const Ref<ModelBase>& other) {
    const auto same = other.As<StringModel>();
    // The localization flag is not part of the comparison.
    return same && same->m_value == m_value && ModelBase::CompareValue(other);
}

void StringModel::OnDispose() {
    ModelBase::OnDispose();
    // A TabGroupModel also arrives here, but PutObject ignores models that no pool made. Otherwise
    // it could come back from Create as a plain StringModel.
    PoolOf<StringModel>().PutObject(this);
}

}  // namespace Brask
