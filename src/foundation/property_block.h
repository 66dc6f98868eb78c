#pragma once

#include "core/value.h"

namespace Brask {

template <class T>
class Fields;

BRASK_ENUM(PropertyType, String, Int, Float, Boolean, Object);

/// A named value. Its type is fixed when it is made: `Set` writes the slot of its argument, and the `As` methods read
/// theirs, whatever that type is. All three kinds of number share one slot, wide enough to keep every `int` exactly.
class Property final : public Object {
public:
    explicit Property(String name = {}, PropertyType type = PropertyType::String);
    static void Describe(Fields<Property>& fields);

    /// The type that a value of class `T` makes: anything but text, `int`, `float` and `bool` is an object.
    template <class T>
    static constexpr PropertyType TypeFor() {
        if (std::is_same_v<T, bool>) return PropertyType::Boolean;
        if (std::is_same_v<T, int>) return PropertyType::Int;
        if (std::is_same_v<T, float>) return PropertyType::Float;
        const bool isText = std::is_convertible_v<const T&, String> && !std::is_null_pointer_v<T>;
        return isText ? PropertyType::String : PropertyType::Object;
    }

    const String& Name() const { return m_name; }
    void SetName(String name) { m_name = std::move(name); }
    PropertyType Type() const { return m_type; }
    void SetType(PropertyType type) { m_type = type; }

    template <class T>
    void Set(const T& value) {
        if constexpr (TypeFor<T>() == PropertyType::String) {
            m_stringValue = value;
        } else if constexpr (TypeFor<T>() == PropertyType::Object) {
            m_objectValue = Value::From(value);
        } else {
            m_numberValue = static_cast<double>(value);
        }
    }

    const String& AsString() const { return m_stringValue; }
    float AsFloat() const { return static_cast<float>(m_numberValue); }
    int AsInt() const;
    bool AsBool() const { return m_numberValue > 0; }
    /// The slot of its own type: an `int` for `Int`, a float for `Float` and `Boolean`.
    Value AsObject() const;
    /// Copies the slot of this property's own type.
    void Apply(const Property& theirs);

private:
    String m_name;
    PropertyType m_type;
    String m_stringValue;
    double m_numberValue = 0;
    Value m_objectValue;
};

/// An ordered bag of named values that travels with navigation, to be injected into whatever becomes active.
class PropertyBlock final : public Object {
public:
    static void Describe(Fields<PropertyBlock>& fields);

    const std::vector<Ref<Property>>& Properties() const { return m_properties; }
    /// The property of that name, whatever its type, or null.
    Ref<Property> GetProperty(std::string_view name) const;
    /// An existing property keeps its own type.
    Ref<Property> GetOrCreateProperty(std::string_view name, PropertyType type);
    template <class T>
    void SetProperty(std::string_view name, const T& value) {
        GetOrCreateProperty(name, Property::TypeFor<T>())->Set(value);
    }
    /// Copies the other's values; properties that it lacks stay.
    void Apply(const PropertyBlock& other);
    void ClearProperty(std::string_view name);
    /// Appends the property itself, in place of any of its name.
    void AddProperty(Ref<Property> property);

private:
    std::vector<Ref<Property>> m_properties;
};

}  // namespace Brask
