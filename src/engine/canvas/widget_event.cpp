/*
 * Carries out the calls that content wires to an event. A method is looked up by name on the
 * target itself and then, if that is a scene object, on its components in order; the first one
 * that has it takes the call.
 */
#include "engine/canvas/widget_event.h"

#include "core/fields.h"
#include "engine/scene/scene_object.h"

namespace Brask::Engine {
namespace {

bool TryInvoke(const Object& target, std::string_view name, const Value& argument) {
    // A target without a described type counts as lacking the method, so the search goes on.
    const Method* method = target.DescribedType() ? target.DescribedType()->FindMethod(name) : nullptr;
    if (method) method->Invoke(target, argument);
    return method != nullptr;
}

}  // namespace

void MethodCall::Describe(Fields<MethodCall>& fields) {
    fields.Add("Target", &MethodCall::Target)
        .Add("Method", &MethodCall::MethodName)
        .Add("Argument", &MethodCall::Argument);
}

void MethodCall::Invoke(const Value& eventValue) const {
    const Ref<EngineObject> target = Target.Lock();
    if (!target) return;
    const Value& argument = Argument.IsNull() ? eventValue : Argument;
    if (TryInvoke(*target, MethodName, argument)) return;
    if (const auto object = target.As<SceneObject>()) {
        if (MethodName == "SetActive") return object->SetActive(argument.ToDouble() != 0);
        // The loop walks a copy, so a method that changes the object's components does not disturb
        // it.
        for (const auto& component : std::vector(object->Components())) {
            if (TryInvoke(*component, MethodName, argument)) return;
        }
    }
    throw InvalidOperationError(
        fmt::format("{} has no method {} for an event to call", target->ToString(), MethodName));
}

}  // namespace Brask::Engine
