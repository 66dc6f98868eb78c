#pragma once

#include "core/delegate.h"

namespace Brask {

/// The full-screen wipe of the scene, drawn by the one wipe camera that a scene may carry. The wipe camera's component
/// publishes itself as `Instance` while it lives. Main thread only.
class ICameraWipeManager : public virtual Object {
public:
    /// The scene's wipe manager, or null.
    static Ref<ICameraWipeManager> Instance();
    static void SetInstance(const Ref<ICameraWipeManager>& manager);

    virtual bool IsPlaying() const = 0;
    /// Selects the style template of that trigger name for the next wipe; an unknown name leaves none.
    virtual void SetStyleTemplate(const String& triggerName) = 0;
    /// Covers the screen; without a style template the callback runs at once.
    virtual void PlayIn(Action completeCallback) = 0;
    /// Uncovers it.
    virtual void PlayOut(Action completeCallback) = 0;
    virtual void Hide() = 0;
};

}  // namespace Brask
