#include "sdk_bridge/tessel_bridge_application_environment.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

String TesselBridge_ApplicationEnvironment::GetApplicationBundleId() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getApplicationBundleId);
}

String TesselBridge_ApplicationEnvironment::GetApplicationName() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getApplicationName);
}

String TesselBridge_ApplicationEnvironment::GetApplicationVersion() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getApplicationVersion);
}

String TesselBridge_ApplicationEnvironment::GetApplicationLanguageCode() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getApplicationLanguageCode);
}

void TesselBridge_ApplicationEnvironment::SetApplicationLanguageCode(const String& languageCode) {
    Call(TesselBridge_ApplicationEnvironment_setApplicationLanguageCode, languageCode);
}

String TesselBridge_ApplicationEnvironment::GetDocumentPath() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getDocumentPath);
}

String TesselBridge_ApplicationEnvironment::GetCachePath() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getCachePath);
}

String TesselBridge_ApplicationEnvironment::GetTempPath() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getTempPath);
}

String TesselBridge_ApplicationEnvironment::GetCarrier() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getCarrier);
}

String TesselBridge_ApplicationEnvironment::GetDeviceString() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getDeviceString);
}

String TesselBridge_ApplicationEnvironment::GetMACAddress() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getMACAddress);
}

String TesselBridge_ApplicationEnvironment::GetIPAddress() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getIPAddress);
}

bool TesselBridge_ApplicationEnvironment::GetIadAttribution() {
    return Call<bool>(TesselBridge_ApplicationEnvironment_getIadAttribution);
}

int32_t TesselBridge_ApplicationEnvironment::GetAgeCompliance() {
    return Call<int32_t>(TesselBridge_ApplicationEnvironment_getAgeCompliance);
}

void TesselBridge_ApplicationEnvironment::RefreshAgeCompliance() {
    Call(TesselBridge_ApplicationEnvironment_refreshAgeCompliance);
}

StringMap TesselBridge_ApplicationEnvironment::GetPlayerIdMap() {
    return Call<StringMap>(TesselBridge_ApplicationEnvironment_getPlayerIdMap);
}

void TesselBridge_ApplicationEnvironment::SetPlayerId(const String& key, const String& playerId) {
    Call(TesselBridge_ApplicationEnvironment_setPlayerId, key, playerId);
}

String TesselBridge_ApplicationEnvironment::GetGameSpecifiedPlayerId() {
    return Call<String>(TesselBridge_ApplicationEnvironment_getGameSpecifiedPlayerId);
}

void TesselBridge_ApplicationEnvironment::SetGameSpecifiedPlayerId(const String& id) {
    Call(TesselBridge_ApplicationEnvironment_setGameSpecifiedPlayerId, id);
}

}  // namespace Brask
