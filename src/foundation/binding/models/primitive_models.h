#pragma once

#include "foundation/binding/models/model_base.h"

namespace Brask {

/// A single value, read in whatever form a view needs.
class IPrimitiveDataModel : public virtual Object {
public:
    virtual String AsString() const = 0;
    virtual float AsFloat() const = 0;
    virtual int AsInt() const = 0;
    virtual int64_t AsLong() const = 0;
    virtual bool AsBool() const = 0;
    virtual Value GetValueObject() const = 0;
};

/// A single value that can be written.
class IPrimitiveModel : public virtual Object {
public:
    /// Whether its text is a text id, which views translate.
    virtual bool DoesStringRequireLocalization() const = 0;
    /// Converts an int, long, float, bool or text as far as the model's kind allows. Anything else, a double included,
    /// is ignored.
    virtual void Set(const Value& value) = 0;
};

class INumericModel : public virtual Object {
public:
    // Both always report a change.
    virtual void Increment() = 0;
    virtual void Decrement() = 0;
    /// `Int`, `Long` or `Float`.
    virtual Value::Kind GetValueType() const = 0;
};

/// The base of the value models. Setting an equal value raises nothing. It handles the action "Set".
class PrimitiveModel : public ModelBase, public IPrimitiveModel, public IPrimitiveDataModel {
public:
    using ModelBase::ModelBase;

    bool DoesStringRequireLocalization() const override { return false; }
    String AsString() const override { return ""; }
    float AsFloat() const override { return 0; }
    int AsInt() const override { return 0; }
    int64_t AsLong() const override { return 0; }
    bool AsBool() const override { return false; }
    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;
};

/// Also handles "Increment" and "Decrement".
class PrimitiveNumericModelBase : public PrimitiveModel, public INumericModel {
public:
    using PrimitiveModel::PrimitiveModel;

    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;

    Event<const Ref<INumericModel>&> SetActionHandled;
    Event<const Ref<INumericModel>&> IncrementActionHandled;
    Event<const Ref<INumericModel>&> DecrementActionHandled;

protected:
    void ResetForReuse() override;
};

/// A number. Floats become whole by rounding down; a float that is approximately the old one is no change.
template <class T>
class NumberModel : public PrimitiveNumericModelBase {
public:
    /// From the pool.
    static Ref<NumberModel> Create(String name, T initialValue = 0);

    explicit NumberModel(String name = "", T initialValue = 0)
        : PrimitiveNumericModelBase(std::move(name)), m_value(initialValue) {}

    T Get() const { return m_value; }
    /// True when that was a change.
    bool SetValue(T value);
    void Set(const Value& value) override;
    void Increment() override { Step(1); }
    void Decrement() override { Step(-1); }
    Value::Kind GetValueType() const override { return GetValueObject().GetKind(); }

    String AsString() const override;
    float AsFloat() const override { return static_cast<float>(m_value); }
    int AsInt() const override;
    int64_t AsLong() const override;
    bool AsBool() const override;
    Value GetValueObject() const override { return m_value; }
    bool CompareValue(const Ref<ModelBase>& other) override;

protected:
    void OnDispose() override;

private:
    bool Holds(T value) const;
    void Step(int step);

    T m_value;
};

using IntModel = NumberModel<int>;
using LongModel = NumberModel<int64_t>;
using FloatModel = NumberModel<float>;
extern template class NumberModel<int>;
extern template class NumberModel<int64_t>;
extern template class NumberModel<float>;

/// Also handles "Toggle".
class BoolModel : public PrimitiveModel {
public:
    static Ref<BoolModel> Create(String name, bool initialValue = false);

    explicit BoolModel(String name = "", bool initialValue = false)
        : PrimitiveModel(std::move(name)), m_value(initialValue) {}

    void SetValue(bool value);
    void ToggleValue() { SetValue(!m_value); }
    void Set(const Value& value) override;

    String AsString() const override { return GetValueObject().ToString(); }
    float AsFloat() const override { return m_value; }
    int AsInt() const override { return m_value; }
    int64_t AsLong() const override { return m_value; }
    bool AsBool() const override { return m_value; }
    Value GetValueObject() const override { return m_value; }
    bool CompareValue(const Ref<ModelBase>& other) override;
    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;

    Event<const Ref<BoolModel>&> ToggleActionHandled;

protected:
    void OnDispose() override;
    void ResetForReuse() override;

private:
    bool m_value;
};

class StringModel : public PrimitiveModel {
public:
    static Ref<StringModel> Create(String name, String initialValue = "", bool stringRequiresLocalization = false);
    /// Its text, translated if it is a text id. `localization` is anything with a `Translate`.
    static String GetLocalizedString(auto& localization, const StringModel& model) {
        return model.m_requiresLocalization ? localization.Translate(model.m_value) : model.m_value;
    }

    explicit StringModel(String name = "", String initialValue = "", bool stringRequiresLocalization = false);

    void SetValue(String value);
    void Set(const Value& value) override;
    bool DoesStringRequireLocalization() const override { return m_requiresLocalization; }
    void SetRequiresLocalization(bool requiresLocalization);

    String AsString() const override { return m_value; }
    bool AsBool() const override { return !m_value.IsNullOrEmpty(); }
    Value GetValueObject() const override { return m_value; }
    bool CompareValue(const Ref<ModelBase>& other) override;

protected:
    void OnDispose() override;

private:
    String m_value;
    bool m_requiresLocalization;
};

/// Holds the id of a tab group's selected tab.
class TabGroupModel : public StringModel {
public:
    TabGroupModel(String modelName, String initialValue) : StringModel(std::move(modelName), std::move(initialValue)) {}
};

/// Reports every setting, under its own name. As text it is "Type.Member".
template <NamedEnum T>
class EnumModel : public PrimitiveModel {
public:
    static String GetTypeValueString(T value) { return String(DescribeEnum(value).Name()) + "." + EnumName(value); }

    explicit EnumModel(String name = "") : PrimitiveModel(std::move(name)) {}
    EnumModel(String name, T initialEnumValue)
        : PrimitiveModel(std::move(name)), m_enumValue(initialEnumValue), m_isSet(true) {}

    T Get() const { return m_enumValue; }
    bool IsSet() const { return m_isSet; }
    void Clear(T value = T()) { Store(value, false); }
    /// Takes a member, or exactly its name.
    void Set(const Value& value) override {
        if (value.Is<T>()) return Store(value.As<T>(), true);
        for (const auto& member : DescribeEnum(T()).Members()) {
            if (value == Value(member.Name)) return Store(static_cast<T>(member.Value), true);
        }
    }

    String AsString() const override { return GetTypeValueString(m_enumValue); }
    Value GetValueObject() const override { return m_enumValue; }

private:
    void Store(T value, bool isSet) {
        m_enumValue = value;
        m_isSet = isSet;
        OnPropertyChanged(Name());
    }

    T m_enumValue{};
    bool m_isSet = false;
};

}  // namespace Brask
