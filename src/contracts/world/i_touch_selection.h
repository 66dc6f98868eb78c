#pragma once

#include "core/object.h"
#include "foundation/factories.h"

namespace Brask {

class IServiceContext;

/// Picks what a single tap on the world lies over. The screens' states make one through
/// `TouchSelectionFactories::Create("TouchSelection", services)` and step it every frame.
class ITouchSelection : public virtual Object {
public:
    virtual bool IsAcceptingTouches() const = 0;
    virtual void SetIsAcceptingTouches(bool accepting) = 0;
    /// Handles at most one tap.
    virtual void OnUpdate(float deltaTime) = 0;
    /// Selects nothing.
    virtual void Deselect() = 0;
    /// Selects the entity of the active object of that name, as a tap on it would; false when there is none.
    virtual bool TapSelectableEntryByName(const String& objectName) = 0;
};

using TouchSelectionFactories = Factories<ITouchSelection, IServiceContext&>;

}  // namespace Brask
