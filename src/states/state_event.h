#pragma once

#include "core/object.h"

namespace Brask {

class ErrorInfo;

/// The base of the events that travel from the deepest active `State` up to the root.
class StateEvent : public virtual Object {};

/// The error handler offers every error to the active state before it shows a popup.
class ErrorEvent final : public StateEvent {
public:
    explicit ErrorEvent(Ref<Brask::ErrorInfo> errorInfo) : ErrorInfo(std::move(errorInfo)) {}

    const Ref<Brask::ErrorInfo> ErrorInfo;
};

/// The boot flow is tearing down what it has set up.
class Reset : public StateEvent {};

/// The boot flow must start again.
class Restart : public StateEvent {};

}  // namespace Brask
