#include "services/account/sdk/tessel_wrapper_base.h"

#include "core/clock.h"
#include "core/global.h"
#include "foundation/device/age_compliance.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/time/time_provider.h"
#include "network/settings/brask_client_config.h"
#include "services/account/sdk/default_tessel_wrapper.h"

namespace Brask {

using CurrentWrapper = Global<Ref<TesselWrapperBase>, DefaultTesselWrapper>;

bool TesselWrapperBase::IsCoppaCompliant() {
    if (const auto birthdate = GetPlayerBirthdate()) {
        const int minimumAge = GetMinAge();
        return *birthdate <= Clock::LocalNow().AddYears(-(minimumAge < 0 ? DEFAULT_COPPA_COMPLIANCE_AGE : minimumAge));
    }
    const auto& config = BraskClientConfig::Instance();
    return BraskClientConfig::IsLoaded() && !config.CoppaEnabled() && config.CoppaDefaultCompValIfDisabled();
}

String TesselWrapperBase::GetPlayerBirthdateAsString() {
    return GetPlayerBirthdate().value_or(DateTime()).ToString(TESSEL_BIRTHDATE_STRING_FORMAT);
}

int64_t TesselWrapperBase::GetPlayerBirthdateAsEpoch() {
    return TimeProvider::DateTimeToEpoch(GetPlayerBirthdate().value_or(DateTime()));
}

int TesselWrapperBase::GetPlayerAge() {
    const auto birthdate = GetPlayerBirthdate();
    return birthdate ? TimeProvider::GetYearsElapsed(*birthdate) : 0;
}

void TesselWrapperBase::SetPlayerAge(int age) {
    SetPlayerBirthdate(Clock::LocalNow().AddYears(-age));
    InvokeCoppaStatusUpdatedEvent();
}

TesselWrapperBase& TesselUtil::Instance() {
    auto& wrapper = CurrentWrapper::Get();
    if (!wrapper) wrapper = Make<DefaultTesselWrapper>();
    return *wrapper;
}

void TesselUtil::SetInstance(Ref<TesselWrapperBase> wrapper) {
    CurrentWrapper::Get() = std::move(wrapper);
    ReportAgeCompliance();
}

void TesselUtil::ReportAgeCompliance() {
    AgeCompliance::SetCheck([] { return Instance().IsCoppaCompliant(); });
}

}  // namespace Brask
