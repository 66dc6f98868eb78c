/*
 * Copies values from a property block into the fields that the target's type description marks as
 * injectable, or compares the two without writing. Both ways walk the same fields and look
 * properties up by field name, so a missing required property throws from either. The target must
 * be alive for both.
 */
#include "foundation/injector.h"

#include "core/fields.h"
#include "core/numbers.h"

namespace Brask {
namespace {

std::span<const Field> InjectableFields(const Object& target) {
    const TypeInfo* type = target.DescribedType();
    // A type without a description has no fields here: injecting does nothing and comparing finds
    // no difference.
    return type ? std::span(type->Injectables) : std::span<const Field>();
}

Ref<Property> FindProperty(const Object& target, const Field& field, const PropertyBlock& block) {
    auto property = block.GetProperty(field.Name);
    if (!property && field.IsRequired) {
        throw KeyNotFoundError(fmt::format("{} requires the property \"{}\".", TypeName(typeid(target)), field.Name));
    }
    return property;
}

Value ValueFor(const Field& field, const Property& property) {
    switch (field.Type->Kind) {
        case FieldKind::Text: return property.AsString();
        case FieldKind::Int: return property.AsInt();
        case FieldKind::Float: return property.AsFloat();
        case FieldKind::Bool: return property.AsBool();
        default: return property.AsObject();
    }
}

bool IsSame(const Object& target, const Field& field, const PropertyBlock& block) {
    const auto property = FindProperty(target, field, block);
    const Value current = field.Get(target);
    if (!property) return current.IsNull();
    if (field.Type->Kind == FieldKind::Float) return Approximately(current.As<float>(), property->AsFloat());
    // A null member other than text differs from any property that is present, even one that holds
    // null. Null text goes on to the plain comparison.
    if (current.IsNull() && field.Type->Kind != FieldKind::Text) return false;
    return current == ValueFor(field, *property);
}

}  // namespace

void Injector::Inject(const PropertyBlock& block) const {
    const auto target = m_target.Lock();
    for (const Field& field : InjectableFields(*target)) {
        // A missing optional property leaves the field's old value. Fields are set one by one, so
        // when a later required property is missing, the earlier fields have already changed.
        if (const auto property = FindProperty(*target, field, block)) field.Set(*target, ValueFor(field, *property));
    }
}

bool Injector::IsPropertyDifferent(const PropertyBlock& block) const {
    const auto target = m_target.Lock();
    return std::ranges::any_of(InjectableFields(*target),
                               [&](const Field& field) { return !IsSame(*target, field, block); });
}

}  // namespace Brask
