/*
 * Raises the click event that content knows as "OnClick" for clicks that Accepts lets through.
 */
#include "engine/canvas/button.h"

#include "core/fields.h"

namespace Brask::Engine {

void Button::Describe(Fields<Button>& fields) {
    fields.Base<Selectable>();
    WidgetEvent<>::AddTo(fields, "OnClick", &Button::Clicked);
}

void Button::OnPointerClick(const PointerEvent& event) {
    // Holds the button while handlers run.
    const Ref self(this);
    if (Accepts(event)) Clicked.Raise();
}

}  // namespace Brask::Engine
