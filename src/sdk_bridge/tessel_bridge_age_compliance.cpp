/*
 * Stores and reads the player's birth date in the SDK, and starts age checks that answer by
 * callback.
 */
#include "sdk_bridge/tessel_bridge_age_compliance.h"

#include "core/numbers.h"
#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

void TesselBridge_AgeCompliance::setBirthdate(const DateTime& birthdate) {
    Call(TesselBridge_AgeCompliance_setBirthdate, birthdate);
}

std::optional<DateTime> TesselBridge_AgeCompliance::getBirthdate() {
    const auto seconds = Call<double>(TesselBridge_AgeCompliance_getBirthdate);
    // The value is a double, so it is rounded before the comparison with the marker for no date.
    if (RoundHalfEven(seconds) == Tessel::UNSET_BIRTHDATE) {
        return std::nullopt;
    }
    return MarshalUtility::UnixTimeStampToDateTime(seconds);
}

// The check uses the `birthdate` passed in, which need not be the stored one.
TesselBridge_AgeCompliance::CheckAgeComplianceHandle TesselBridge_AgeCompliance::checkAgeCompliance(
    const DateTime& birthdate, const RequestCallback& callback) {
    return {Call<void*>(TesselBridge_AgeCompliance_checkAgeCompliance, birthdate, callback)};
}

}  // namespace Brask
