#pragma once

#include "core/object.h"

namespace Brask {

class State;

/// Hands out the root state, whose active chain runs the client's outer life.
class IApplicationStateService : public virtual Object {
public:
    virtual Ref<State> ApplicationState() const = 0;
};

}  // namespace Brask
