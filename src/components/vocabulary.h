#pragma once

// What the generated components are made of. They are written into the build folder from src/schema: table `X` of
// src/schema/a/b.fbs is the class `XData` in "components/a/b.h", and "components/a.h" includes that whole folder.
//
// They live in `Generated::DataComponents`, which `Brask` sees. To declare one forward, include "components/forward.h".

#include "components/forward.h"
#include "core/fields.h"
#include "core/numbers.h"
#include "foundation/entity/data.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Generated::DataComponents {

using Brask::DefinitionData;
using Brask::Fields;
using Brask::InstanceData;
using Brask::Map;
using Brask::Object;
using Brask::Ref;
using Brask::RuntimeEntityRef;
using Brask::String;
using Brask::Vector2;
using Brask::Vector3;
using Brask::Vector4;

/// Compares and hashes the values of an enumeration as plain integers, as a `Map` keyed by it does.
template <class Enum>
struct EnumComparer {
    static constexpr bool Equals(Enum left, Enum right) { return left == right; }
    static constexpr int32_t GetHashCode(Enum value) { return static_cast<int32_t>(value); }
};

/// Describes a list or map that travels as JSON null while it is empty.
template <class Record, class Container>
void AddNullWhenEmpty(Fields<Record>& fields, std::string_view name, Container Record::* member) {
    fields.Property(
        name,
        [member](Record& record) { return (record.*member).empty() ? std::nullopt : std::optional(record.*member); },
        [member](Record& record, std::optional<Container> value) { record.*member = value.value_or(Container()); });
}

}  // namespace Generated::DataComponents
