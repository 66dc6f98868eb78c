#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "core/global.h"

namespace Brask {

/// Makes subclasses of `Product` by name: for classes that content lists, and for classes of a later folder that an
/// earlier one has to construct. `RegisterTypes` fills it.
template <class Product, class... Args>
class Factories {
public:
    using Factory = Delegate<Ref<Product>(Args...)>;

    Factories() = delete;

    /// Registers each class under its own name.
    template <class... T>
    static void Add() {
        (Add(TypeName<T>(), [](Args... args) -> Ref<Product> { return Make<T>(std::forward<Args>(args)...); }), ...);
    }
    static void Add(String name, Factory factory) { Table().Set(std::move(name), std::move(factory)); }

    static bool Contains(std::string_view name) { return Table().Contains(name); }
    /// Throws an error that names the class when it has no factory.
    static Ref<Product> Create(std::string_view name, Args... args) {
        if (!Contains(name)) throw InvalidOperationError(fmt::format("No factory is registered for {}.", name));
        return Table().At(name)(std::forward<Args>(args)...);
    }

private:
    static Map<String, Factory>& Table() { return Global<Map<String, Factory>, Factories>::Get(); }
};

}  // namespace Brask
