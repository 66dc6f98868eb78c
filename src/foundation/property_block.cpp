/*
 * Stores named values in text, number and object slots, and merges one block of them into another.
 * A block finds its properties by a linear search on the name, which creating, clearing and adding
 * all go through. Merging looks up or creates a property for each incoming one and lets it copy a
 * single slot.
 */
#include "foundation/property_block.h"

#include "core/fields.h"
#include "core/numbers.h"

namespace Brask {
namespace {

[[noreturn]] void ThrowUnknownType(PropertyType type) {
    throw OutOfRangeError(fmt::format("{} is not a property type.", EnumName(type)));
}

}  // namespace

Property::Property(String name, PropertyType type) : m_name(std::move(name)), m_type(type) {}

void Property::Describe(Fields<Property>& fields) {
    fields.Add("Name", &Property::m_name)
        .Add("Type", &Property::m_type)
        .Add("StringValue", &Property::m_stringValue)
        .Add("NumberValue", &Property::m_numberValue)
        .Add("ObjectValue", &Property::m_objectValue);
}

int Property::AsInt() const {
    return ToInt(m_numberValue);
}

Value Property::AsObject() const {
    switch (m_type) {
        case PropertyType::String: return m_stringValue;
        case PropertyType::Int: return AsInt();
        case PropertyType::Float:
        case PropertyType::Boolean: return AsFloat();
        case PropertyType::Object: return m_objectValue;
    }
    // Reached only when `m_type` holds a number outside the enum, since each enumerator returns
    // above.
    ThrowUnknownType(m_type);
}

// The receiver's type picks the slot: a String property given an Int one copies the other's text,
// not its number.
void Property::Apply(const Property& theirs) {
    switch (m_type) {
        case PropertyType::String: return Set(theirs.m_stringValue);
        case PropertyType::Int:
        case PropertyType::Float:
        case PropertyType::Boolean: m_numberValue = theirs.m_numberValue; return;
        case PropertyType::Object: return Set(theirs.m_objectValue);
    }
    ThrowUnknownType(m_type);
}

void PropertyBlock::Describe(Fields<PropertyBlock>& fields) {
    fields.Add("Properties", &PropertyBlock::m_properties);
}

Ref<Property> PropertyBlock::GetProperty(std::string_view name) const {
    for (const auto& property : m_properties) {
        if (property->Name() == name) return property;
    }
    return nullptr;
}

Ref<Property> PropertyBlock::GetOrCreateProperty(std::string_view name, PropertyType type) {
    auto existing = GetProperty(name);
    return existing ? existing : m_properties.emplace_back(Make<Property>(name, type));
}

void PropertyBlock::Apply(const PropertyBlock& other) {
    // Creating may append to `m_properties`, yet a block applied to itself is not changed while it
    // is walked, because every name is found.
    for (const auto& theirs : other.m_properties) GetOrCreateProperty(theirs->Name(), theirs->Type())->Apply(*theirs);
}

void PropertyBlock::ClearProperty(std::string_view name) {
    if (const auto property = GetProperty(name)) RemoveFirst(m_properties, property);
}

void PropertyBlock::AddProperty(Ref<Property> property) {
    // Clearing comes first, so adding a property that is already here moves it to the end; the
    // parameter's own reference keeps it alive meanwhile.
    ClearProperty(property->Name());
    m_properties.push_back(std::move(property));
}

}  // namespace Brask
