#include "sdk_bridge/corbel/tessel_bridge_corbel_environment.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

String TesselBridge_CorbelEnvironment::GetKivoDeviceId() {
    return Call<String>(TesselBridge_CorbelEnvironment_getKivoDeviceId);
}

String TesselBridge_CorbelEnvironment::GetCorbelId() {
    return Call<String>(TesselBridge_CorbelEnvironment_getCorbelId);
}

String TesselBridge_CorbelEnvironment::GetSellId() {
    return Call<String>(TesselBridge_CorbelEnvironment_getSellId);
}

String TesselBridge_CorbelEnvironment::GetProductId() {
    return Call<String>(TesselBridge_CorbelEnvironment_getProductId);
}

String TesselBridge_CorbelEnvironment::GetKivoHardwareId() {
    return Call<String>(TesselBridge_CorbelEnvironment_getKivoHardwareId);
}

String TesselBridge_CorbelEnvironment::GetServerUrlWithKey(const String& key) {
    return Call<String>(TesselBridge_CorbelEnvironment_getServerUrlWithKey, key);
}

TesselBridge_CorbelEnvironment::CorbelAppVersionCheckResult
TesselBridge_CorbelEnvironment::GetLatestAppVersionCheckResult() {
    return Call<CorbelAppVersionCheckResult>(TesselBridge_CorbelEnvironment_getLatestAppVersionCheckResult);
}

bool TesselBridge_CorbelEnvironment::IsDataAvailable() {
    return Call<bool>(TesselBridge_CorbelEnvironment_isDataAvailable);
}

bool TesselBridge_CorbelEnvironment::IsUpdateInProgress() {
    return Call<bool>(TesselBridge_CorbelEnvironment_isUpdateInProgress);
}

Ref<TesselBridge_Error> TesselBridge_CorbelEnvironment::CheckAndInitiateCorbelEnvironmentUpdate() {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_CorbelEnvironment_checkAndInitiateCorbelEnvironmentUpdate);
}

String TesselBridge_CorbelIdManager::GetCorbelId() {
    return Call<String>(TesselBridge_CorbelIdManager_getCorbelId);
}

String TesselBridge_CorbelIdManager::GetAnonymousCorbelId() {
    return Call<String>(TesselBridge_CorbelIdManager_getAnonymousCorbelId);
}

Ref<TesselBridge_Error> TesselBridge_CorbelIdManager::Login(const String& userCorbelId,
                                                            const String& authenticatorIdentifier) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_CorbelIdManager_login, userCorbelId, authenticatorIdentifier);
}

Ref<TesselBridge_Error> TesselBridge_CorbelIdManager::Logout(const String& authenticatorIdentifier) {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_CorbelIdManager_logout, authenticatorIdentifier);
}

}  // namespace Brask
