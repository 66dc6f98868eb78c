#include "sdk_bridge/identity/tessel_bridge_keymark_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

using StatusInfo = TesselBridge_KeymarkService::StatusInfo;

template <>
struct Marshaller<StatusInfo> {
    static StatusInfo From(const Tessel::StatusInfoImpl& native, MarshalType) {
        return {static_cast<StatusInfo::Status>(native.status), native.hasPersonaConflict != 0,
                native.hasPersonaIdChanged != 0, Make<TesselBridge_Error>(native.error)};
    }
};

template <>
struct Marshaller<TesselBridge_KeymarkPersona> {
    static TesselBridge_KeymarkPersona From(const Tessel::UnmanagedKeymarkPersona& native, MarshalType type) {
        const NativeReader read{type};
        return {read(native.personaId),
                read(native.pidId),
                read(native.name),
                read(native.displayName),
                read(native.nickName),
                read(native.namespaceName),
                native.isVisible != 0,
                read(native.status),
                read(native.statusReasonCode),
                read(native.privacyLevel),
                read(native.dateCreated),
                read(native.lastAuthenticated),
                FromNative<Json>(native.personaProperties, MarshalType::ReturnValue)};
    }
};

template <>
struct Marshaller<TesselBridge_KeymarkService::Personas> {
    static TesselBridge_KeymarkService::Personas From(const Tessel::PersonaMap& native, MarshalType type) {
        const auto ids = FromNative<StringList>(native.keys, type);
        const auto records =
            MarshalUtility::ConvertPtrToArray<TesselBridge_KeymarkPersona>(native.length, native.values, type);
        TesselBridge_KeymarkService::Personas personas;
        for (std::size_t i = 0; i < std::min(ids.size(), records.size()); ++i) {
            personas.Set(ids[i], records[i]);
        }
        return personas;
    }
};

String StatusInfo::ToString() const {
    return Format("Status: {0}\nConflict: {1}\nIdChanged: {2}{3}", status, hasPersonaConflict, hasPersonaIdChanged,
                  error ? String("\nError: ") + error->ToString() : String());
}

void TesselBridge_KeymarkEnvironment::SetClientId(const String& clientId) {
    Call(TesselBridge_KeymarkEnvironment_setClientId, clientId);
}

void TesselBridge_KeymarkEnvironment::SetClientSecret(const String& clientSecret) {
    Call(TesselBridge_KeymarkEnvironment_setClientSecret, clientSecret);
}

Ref<TesselBridge_KeymarkService::StatusUpdateListener> TesselBridge_KeymarkService::AddStatusUpdateListener(
    const StatusUpdateCallback& callback) {
    return Call<Ref<StatusUpdateListener>>(TesselBridge_KeymarkService_addStatusUpdateListener, callback);
}

void TesselBridge_KeymarkService::RemoveStatusUpdateListener(const Ref<StatusUpdateListener>& listener) {
    RemoveListener(TesselBridge_KeymarkService_removeStatusUpdateListener, listener);
}

TesselBridge_KeymarkService::StatusInfo TesselBridge_KeymarkService::GetStatusInfo() {
    return Call<StatusInfo>(TesselBridge_KeymarkService_getStatusInfo);
}

Set<String> TesselBridge_KeymarkService::GetLoggedInAuthenticators() {
    return Call<Set<String>>(TesselBridge_KeymarkService_getLoggedInAuthenticators);
}

String TesselBridge_KeymarkService::GetAccessToken() {
    return Call<String>(TesselBridge_KeymarkService_getAccessToken);
}

TesselBridge_KeymarkPersona TesselBridge_KeymarkService::GetPersona() {
    return Call<TesselBridge_KeymarkPersona>(TesselBridge_KeymarkService_getPersona);
}

void TesselBridge_KeymarkService::RequestPersona(const PersonaCallback& callback) {
    Call(TesselBridge_KeymarkService_requestPersona, callback);
}

String TesselBridge_KeymarkService::GetDisplayName() {
    return Call<String>(TesselBridge_KeymarkService_getDisplayName);
}

void TesselBridge_KeymarkService::SetDisplayName(const String& displayName, const DisplayNameCallback& callback) {
    Call(TesselBridge_KeymarkService_setDisplayName, displayName, callback);
}

void TesselBridge_KeymarkService::RequestServerAuthCode(const String& serverClientId, const String& scope,
                                                        const ServerAuthCodeCallback& callback) {
    Call(TesselBridge_KeymarkService_requestServerAuthCode, serverClientId, scope, callback);
}

void TesselBridge_KeymarkService::ChangeActivePersona(const String& personaId) {
    Call(TesselBridge_KeymarkService_changeActivePersona, personaId);
}

void TesselBridge_KeymarkService::RequestPersonaForPersonaIds(const Set<String>& personaIds,
                                                              const PersonasCallback& callback) {
    Call(TesselBridge_KeymarkService_requestPersonaForPersonaIds, personaIds, callback);
}

void TesselBridge_KeymarkService::RequestPersonaForFriends(const String& authenticatorType,
                                                           const Set<String>& friendIds,
                                                           const PersonasCallback& callback) {
    Call(TesselBridge_KeymarkService_requestPersonaForFriends, authenticatorType, friendIds, callback);
}

void TesselBridge_KeymarkService::RequestPersonaForDisplayName(const String& searchString,
                                                               const PersonaListCallback& callback) {
    Call(TesselBridge_KeymarkService_requestPersonaForDisplayName, searchString, callback);
}

void TesselBridge_KeymarkService::RequestPersonaForTagName(const String& searchString,
                                                           const PersonaCallback& callback) {
    Call(TesselBridge_KeymarkService_requestPersonaForTagName, searchString, callback);
}

void TesselBridge_KeymarkService::RequestInactivePersonaLinks(const String& authenticatorType, uint32_t pageNumber,
                                                              uint32_t pageSize, const PersonaLinksCallback& callback) {
    Call(TesselBridge_KeymarkService_requestInactivePersonaLinks, authenticatorType, pageNumber, pageSize, callback);
}

}  // namespace Brask
