#pragma once

#include "core/object.h"

namespace Brask {

class TouchSelection;

/// What the galaxy map camera needs of the galaxy map's active navigation state: the tap selection through which a
/// tapped sector becomes the game's selection. The state's scene component implements it; the camera finds the first
/// one in the loaded scenes.
class IGalaxyMapNavigationState : public virtual Object {
public:
    /// Null while the state has none.
    virtual Ref<TouchSelection> GetTouchSelection() const = 0;
};

}  // namespace Brask
