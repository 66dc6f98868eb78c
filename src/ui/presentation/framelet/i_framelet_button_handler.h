#pragma once

#include "core/object.h"

namespace Brask {

class FrameletButtonSettings;

/// Takes the presses of a framelet button, and may switch it on and off through its settings.
class IFrameletButtonHandler : public virtual Object {
public:
    virtual void InitializeButtonHandler(const Ref<FrameletButtonSettings>& settings) = 0;
    virtual void OnButtonPressed() = 0;
};

}  // namespace Brask
