/*
 * Holds one global delegate that answers the age question and combines its answer with the
 * player's own usage-sharing setting.
 */
#include "foundation/device/age_compliance.h"

#include "core/global.h"
#include "foundation/persistence/player_prefs_util.h"

namespace Brask {
namespace {

struct AgeComplianceCheck;
using Check = Global<Delegate<bool()>, AgeComplianceCheck>;

}  // namespace

void AgeCompliance::SetCheck(Delegate<bool()> isCompliant) {
    Check::Get() = std::move(isCompliant);
}

bool AgeCompliance::IsCompliant() {
    const auto& check = Check::Get();
    return check && check();
}

bool HasUsageSharingConsent() {
    // The player's refusal is tested first, so the delegate does not run once sharing is disabled.
    return !PlayerPrefsUtil::DisableUsageSharing() && AgeCompliance::IsCompliant();
}

}  // namespace Brask
