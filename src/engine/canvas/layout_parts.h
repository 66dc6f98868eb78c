#pragma once

#include "engine/canvas/layout.h"

namespace Brask::Engine {

/// The components of one object that implement the layout interfaces. Finding them takes many casts, so the rect
/// transform keeps the result until a component is added or removed.
struct LayoutParts {
    template <class Interface>
    struct Part {
        /// Null unless the component is enabled on an active object.
        Ref<Interface> IfActive() const {
            const Ref<Component> component = Owner.Lock();
            return component && component->IsActiveAndEnabled() ? Implementation.Lock() : nullptr;
        }

        WeakRef<Component> Owner;
        WeakRef<Interface> Implementation;
    };

    /// The lists are rebuilt in place, so walk them by index while calling out.
    static LayoutParts& Of(RectTransform& rect);
    /// Runs the four passes over an object and the chains of groups below it.
    static void Rebuild(RectTransform& root);

    bool HasActiveGroup() const;
    bool HasActiveController() const;

    std::vector<Part<ILayoutElement>> Elements;
    /// The controllers that are no groups come first.
    std::vector<Part<ILayoutController>> Controllers;
    size_t FirstGroup = 0;
    size_t ComponentCount = 0;
    int LastComponentId = 0;
    bool IsQueued = false;
    bool IsRebuilding = false;
};

}  // namespace Brask::Engine
