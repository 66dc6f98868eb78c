#pragma once

#include "core/object.h"

namespace Brask {

/// The switches that a development build offers its developers and in-game tests, to shorten what a test or a
/// session by hand would otherwise wait for. A build without the in-game tests registers none.
class IDevOptionsService : public virtual Object {
public:
    /// Whether "Rush" on a fleet lands it at once through the server's debug rush, in place of opening the store.
    virtual bool IsUsingDevRush() const = 0;
    virtual void SetIsUsingDevRush(bool isUsingDevRush) = 0;
};

}  // namespace Brask
