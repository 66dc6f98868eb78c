#pragma once

#include "core/delegate.h"

namespace Brask {

/// Covers and uncovers the scene with a wipe. While the scene has no wipe manager, everything gives false, does nothing
/// and never calls back.
class ICameraWipeService : public virtual Object {
public:
    virtual bool IsWipePlaying() const = 0;
    virtual bool SetStyle(const String& styleString) = 0;
    virtual bool PlayIn(Action completeCallback) = 0;
    virtual bool PlayOut(Action completeCallback) = 0;
    virtual void Hide() = 0;
};

}  // namespace Brask
