#pragma once

// How FlatBuffers tables become components. For generated code: this header is expensive.

#include <flatbuffers/flatbuffers.h>

#include "components/vocabulary.h"
#include "foundation/util/string_utils.h"

namespace Brask {

/// The root table of a buffer, once everything it reaches is known to lie inside it. Throws `FormatError`. The bytes
/// must start at an 8-byte boundary, as those of a `Bytes` do.
template <class Table>
const Table* VerifiedRoot(ByteSpan bytes) {
    if (bytes.size() < FLATBUFFERS_MAX_BUFFER_SIZE) {
        constexpr flatbuffers::uoffset_t maxDepth = 64;
        // Each table takes an offset of its own, so only a buffer that reuses its tables can reach this many.
        const auto maxTables = static_cast<flatbuffers::uoffset_t>(bytes.size());
        flatbuffers::Verifier verifier(bytes.data(), bytes.size(), maxDepth, maxTables);
        if (verifier.VerifyBuffer<Table>(nullptr)) return flatbuffers::GetRoot<Table>(bytes.data());
    }
    throw FormatError(fmt::format("The bytes are not a sound {}", TypeName<Table>()));
}

/// One value as a component holds it. Unset numbers keep their markers; an absent string or table gives null. Every
/// text read goes through the string cache.
template <class T, class Source>
T FromTableValue(Source source) {
    if constexpr (std::is_same_v<T, String>) {
        if (!source) return String();
        return StringUtils::Cache(String(std::string_view(source->c_str(), source->size())));
    } else if constexpr (std::is_same_v<T, RuntimeEntityRef>) {
        if (!source) return RuntimeEntityRef();
        return RuntimeEntityRef(EntityId::FromText(std::string_view(source->c_str(), source->size())));
    } else if constexpr (IsRef<T>) {
        return T::Element::FromTable(source);
    } else if constexpr (std::is_pointer_v<Source>) {
        if (!source) throw InvalidOperationError("A table lacks a vector that it must have");
        if constexpr (std::is_same_v<T, Vector2>) return {source->x(), source->y()};
        if constexpr (std::is_same_v<T, Vector3>) return {source->x(), source->y(), source->z()};
        if constexpr (std::is_same_v<T, Vector4>) return {source->x(), source->y(), source->z(), source->w()};
    } else {
        return static_cast<T>(source);
    }
}

template <class T, class Element>
T FromTableElement(const flatbuffers::Vector<Element>& source, flatbuffers::uoffset_t index) {
    if constexpr (sizeof(Element) == 8) {
        // The verifier aligns a vector to 4 bytes only.
        Element element;
        std::memcpy(&element, source.Data() + index * sizeof(Element), sizeof(Element));
        return flatbuffers::EndianScalar(element);
    } else {
        return FromTableValue<T>(source.Get(index));
    }
}

template <class T, class Source>
void ReadField(T& field, Source source) {
    field = FromTableValue<T>(source);
}

/// An optional scalar that the table leaves out stays none.
template <class T, class Element>
void ReadField(std::optional<T>& field, flatbuffers::Optional<Element> source) {
    field = source ? std::optional<T>(FromTableValue<T>(*source)) : std::nullopt;
}

/// An absent vector gives an empty list.
template <class T, class Element>
void ReadField(std::vector<T>& field, const flatbuffers::Vector<Element>* source) {
    std::vector<T> list;
    const flatbuffers::uoffset_t size = source ? source->size() : 0;
    list.reserve(size);
    for (flatbuffers::uoffset_t i = 0; i < size; ++i) list.push_back(FromTableElement<T>(*source, i));
    field = std::move(list);
}

/// Without a values vector every key gets 0 or null. Too few values, or a key that repeats, throw and leave the map
/// empty.
template <class K, class V, class KeyElement, class ValueElement>
void ReadField(Map<K, V>& field, const flatbuffers::Vector<KeyElement>* keys,
               const flatbuffers::Vector<ValueElement>* values) {
    const flatbuffers::uoffset_t size = keys ? keys->size() : 0;
    if (values && values->size() < size) {
        field.Clear();
        throw FormatError("A map has fewer values than keys");
    }
    // Filled where it lies, since it is mostly a new component's, with room for its entries taken once.
    field.Assign(size, [&](size_t i) {
        const auto index = static_cast<flatbuffers::uoffset_t>(i);
        return std::pair<K, V>(FromTableElement<K>(*keys, index), values ? FromTableElement<V>(*values, index) : V());
    });
}

}  // namespace Brask
