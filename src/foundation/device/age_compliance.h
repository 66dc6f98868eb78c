#pragma once

#include "core/delegate.h"

/// Whether the player is old enough for what the game records about them. The SDK knows the player's age, so the
/// account side tells this how to ask; until it has, the player counts as not compliant.
namespace Brask::AgeCompliance {

void SetCheck(Delegate<bool()> isCompliant);
bool IsCompliant();

}  // namespace Brask::AgeCompliance

namespace Brask {

/// The player is old enough and has not refused usage sharing.
bool HasUsageSharingConsent();

}  // namespace Brask
