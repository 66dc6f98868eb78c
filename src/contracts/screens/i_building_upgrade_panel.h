#pragma once

#include "core/object.h"

namespace Brask {

/// The card that upgrades the selected building or builds on the selected slot, as its navigation state reaches it.
class IBuildingUpgradePanel : public virtual Object {
public:
    /// The server refused an order while the card was open. Orders go out without an answer of their own, so a card
    /// that waits for its upgrade or construction to start takes any refusal as its own, and offers its button again.
    virtual void OnOrderRefused() = 0;
};

}  // namespace Brask
