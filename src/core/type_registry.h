#pragma once

#include "core/fields.h"

namespace Brask {

/// The classes that content may name. Each folder adds its own in its `RegisterTypes(TypeRegistry&)`.
class TypeRegistry {
public:
    /// Registers each class under its own name.
    template <class... T>
    void Add() {
        (Add(TypeOf<T>().Name, TypeOf<T>()), ...);
    }
    /// Registers a class under another name, such as the alias of a template's instance.
    template <class T>
    void Add(String name) {
        Add(std::move(name), TypeOf<T>());
    }
    /// Throws `ArgumentError` when another class has the name.
    void Add(String name, const TypeInfo& type);

    const TypeInfo* Find(std::string_view name) const { return m_types.GetOrDefault(name); }
    const Map<String, const TypeInfo*>& All() const { return m_types; }
    /// Throws `ArgumentError` for a name that is unknown, or of a class that cannot be made.
    Ref<Object> Create(std::string_view name) const;

    /// Every registered class and every record that they hold, for tools that check content:
    /// `{name: {"creatable", "bases": [...], "methods": [...], "fields": {name: {"kind", "of", "type", "members"}}}}`.
    Json Schema() const;

private:
    Map<String, const TypeInfo*> m_types;
};

}  // namespace Brask
