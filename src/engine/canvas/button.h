#pragma once

#include "engine/canvas/selectable.h"
#include "engine/canvas/widget_event.h"

namespace Brask::Engine {

/// A selectable that reports clicks.
class Button : public Selectable, public IClickHandler {
public:
    static void Describe(Fields<Button>& fields);

    void OnPointerClick(const PointerEvent& event) override;

    /// "OnClick" in content.
    WidgetEvent<> Clicked;
};

}  // namespace Brask::Engine
