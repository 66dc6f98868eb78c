#pragma once

#include "core/delegate.h"
#include "core/value.h"
#include "engine/scene/engine_object.h"

namespace Brask {
template <class T>
class Fields;
}

namespace Brask::Engine {

/// A call that content wires to an event: `{"Target": "@tab", "Method": "OnPressed"}`. The target is a component that
/// describes the method, or an object with such a component; an object also takes "SetActive". The method is given
/// "Argument" if there is one, and otherwise the event's value.
struct MethodCall {
    static void Describe(Fields<MethodCall>& fields);

    /// Does nothing once the target is gone, and throws if it lacks the method.
    void Invoke(const Value& eventValue) const;

    WeakRef<EngineObject> Target;
    String MethodName;
    Value Argument;
};

/// An event, with at most one value, that content can wire calls to. They come before the listeners added by code.
template <class... Args>
class WidgetEvent : public Event<Args...> {
public:
    /// Lists an event in a field table: `WidgetEvent<>::AddTo(fields, "OnClick", &Button::Clicked)`.
    template <class T>
    static void AddTo(Fields<T>& fields, std::string_view name, WidgetEvent T::* member) {
        fields.Property(
            name, [member](T& owner) { return (owner.*member).Calls; },
            [member](T& owner, std::vector<MethodCall> calls) { (owner.*member).Calls = std::move(calls); });
    }

    /// The caller holds the event's owner.
    void Raise(Args... args) const {
        for (const MethodCall& call : std::vector(Calls)) call.Invoke(ValueOf(args...));
        Event<Args...>::Raise(args...);
    }

    std::vector<MethodCall> Calls;

private:
    static Value ValueOf() { return {}; }
    static Value ValueOf(const auto& value) { return Value::From(value); }
};

}  // namespace Brask::Engine
