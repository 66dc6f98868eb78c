#pragma once

// Reading a record into a component that holds an older one, as a pushed frame is applied: each field ends as
// `ReadField` would leave it, and keeps what it holds where that stays the same. `CheckField` throws first for
// whatever `ReadField` would throw for, so that no component is left half written. Only components whose fields are
// single values and vectors, lists and maps of them, and records and lists of records made of these are read so;
// tools/codegen decides which, and writes `CheckRecord` and `ReadRecordInPlace` for each such record.

#include <utility>

#include "components/table_reading.h"

namespace Brask {

namespace Detail {

template <class T>
struct FieldCheck {
    template <class... Sources>
    static void Check(Sources...) {}
};

/// A vector must be there, in a list as alone.
template <class Table>
void CheckVector(const Table* table) {
    if (!table) throw InvalidOperationError("A table lacks a vector that it must have");
}

template <class Vector>
    requires std::is_same_v<Vector, Vector2> || std::is_same_v<Vector, Vector3> || std::is_same_v<Vector, Vector4>
struct FieldCheck<Vector> {
    template <class Table>
    static void Check(const Table* table) {
        CheckVector(table);
    }
};

template <class Vector>
    requires std::is_same_v<Vector, Vector2> || std::is_same_v<Vector, Vector3> || std::is_same_v<Vector, Vector4>
struct FieldCheck<std::vector<Vector>> {
    template <class Table>
    static void Check(const flatbuffers::Vector<flatbuffers::Offset<Table>>* tables) {
        if (!tables) return;
        for (const Table* table : *tables) CheckVector(table);
    }
};

template <class N>
struct FieldCheck<Ref<N>> {
    template <class Table>
    static void Check(const Table* table) {
        if (table) CheckRecord(table);
    }
};

template <class N>
struct FieldCheck<std::vector<Ref<N>>> {
    template <class Table>
    static void Check(const flatbuffers::Vector<flatbuffers::Offset<Table>>* tables) {
        if (!tables) return;
        for (const Table* table : *tables) {
            if (table) CheckRecord(table);
        }
    }
};

template <class K, class V, class Hash>
struct FieldCheck<Map<K, V, Hash>> {
    template <class KeyElement, class ValueElement>
    static void Check(const flatbuffers::Vector<KeyElement>* keys, const flatbuffers::Vector<ValueElement>* values) {
        const flatbuffers::uoffset_t size = keys ? keys->size() : 0;
        if (values && values->size() < size) throw FormatError("A map has fewer values than keys");
        constexpr flatbuffers::uoffset_t FewKeys = 16;  // Comparing each pair of so few costs less than a table.
        if (size <= FewKeys) {
            for (flatbuffers::uoffset_t i = 1; i < size; ++i) {
                const K key = FromTableElement<K>(*keys, i);
                for (flatbuffers::uoffset_t j = 0; j < i; ++j) {
                    if (FromTableElement<K>(*keys, j) == key) ThrowDuplicateKey();
                }
            }
            return;
        }
        Map<K, bool, Hash> seen;
        seen.Reserve(size);
        for (flatbuffers::uoffset_t i = 0; i < size; ++i) {
            if (!seen.TryAdd(FromTableElement<K>(*keys, i), true)) ThrowDuplicateKey();
        }
    }
};

}  // namespace Detail

/// `T` is the type of the field that the sources fill.
template <class T, class... Sources>
void CheckField(Sources... sources) {
    Detail::FieldCheck<T>::Check(sources...);
}

template <class T, class... Sources>
void ReadFieldInPlace(T& field, Sources... sources) {
    ReadField(field, sources...);
}

inline void ReadFieldInPlace(String& field, const flatbuffers::String* source) {
    if (source && !field.IsNull() && field.View() == std::string_view(source->c_str(), source->size())) return;
    ReadField(field, source);
}

/// An id that stays what it was keeps its shared text, and so does one that stays absent.
inline void ReadFieldInPlace(RuntimeEntityRef& field, const flatbuffers::String* source) {
    const Brask::EntityId& id = field.EntityId();
    if (!source ? id.IsNull() : !id.IsNull() && id.Text() == std::string_view(source->c_str(), source->size())) return;
    ReadField(field, source);
}

/// A record that only this field holds is read in place.
template <class N, class Table>
void ReadFieldInPlace(Ref<N>& field, const Table* source) {
    if (source && field && field->RefCount() == 1) {
        ReadRecordInPlace(*field, source);
    } else {
        ReadField(field, source);
    }
}

template <class T, class Element>
void ReadFieldInPlace(std::vector<T>& field, const flatbuffers::Vector<Element>* source) {
    const flatbuffers::uoffset_t size = source ? source->size() : 0;
    field.clear();
    field.reserve(size);
    for (flatbuffers::uoffset_t i = 0; i < size; ++i) field.push_back(FromTableElement<T>(*source, i));
}

/// Each record that only this list holds is read in place.
template <class N, class Table>
void ReadFieldInPlace(std::vector<Ref<N>>& field, const flatbuffers::Vector<flatbuffers::Offset<Table>>* source) {
    const flatbuffers::uoffset_t size = source ? source->size() : 0;
    if (field.size() > size) field.resize(size);
    for (flatbuffers::uoffset_t i = 0; i < field.size(); ++i) ReadFieldInPlace(field[i], source->Get(i));
    for (flatbuffers::uoffset_t i = static_cast<flatbuffers::uoffset_t>(field.size()); i < size; ++i) {
        field.push_back(FromTableElement<Ref<N>>(*source, i));
    }
}

/// A map of the same keys in the same order takes the new values in place, in one pass: where a key differs, the map
/// is read anew, whatever values went in before it.
template <class K, class V, class Hash, class KeyElement, class ValueElement>
void ReadFieldInPlace(Map<K, V, Hash>& field, const flatbuffers::Vector<KeyElement>* keys,
                      const flatbuffers::Vector<ValueElement>* values) {
    const flatbuffers::uoffset_t size = keys ? keys->size() : 0;
    if (field.size() == size) {
        flatbuffers::uoffset_t i = 0;
        for (auto& entry : field) {
            if (entry.first != FromTableElement<K>(*keys, i)) break;
            entry.second = values ? FromTableElement<V>(*values, i) : V();
            ++i;
        }
        if (i == size) return;
    }
    ReadField(field, keys, values);
}

}  // namespace Brask
