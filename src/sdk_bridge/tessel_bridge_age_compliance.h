#pragma once

#include <optional>

#include "core/date_time.h"
#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// The birth date that the SDK keeps for the player.
class TesselBridge_AgeCompliance final : public StatelessBinding<TesselBridge_AgeCompliance> {
public:
    /// Identifies a check in flight. Owns nothing.
    struct CheckAgeComplianceHandle {
        void* handle = nullptr;
    };
    using RequestCallback = Delegate<void(bool isCompliant, const Ref<TesselBridge_Error>& error)>;

    static void setBirthdate(const DateTime& birthdate);
    /// In local time; none when the SDK holds no birth date.
    static std::optional<DateTime> getBirthdate();
    static CheckAgeComplianceHandle checkAgeCompliance(const DateTime& birthdate, const RequestCallback& callback);
};

}  // namespace Brask
