#include "sdk_bridge/identity/tessel_bridge_social_connectors.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

using RequestCallback = TesselBridge_GoogleConnectorService::RequestCallback;

RequestCallback ObjectsOnly(const RequestCallback& callback) {
    return [callback](const Json& data, const Ref<TesselBridge_Error>& error) {
        callback(data.is_object() ? data : Json(), error);
    };
}

RequestCallback ReplyTo(void* replyHandle) {
    return [replyHandle](const Json& data, const Ref<TesselBridge_Error>& error) {
        Call(TesselBridge_SocialConnectorGoogle_RequestCallback_Invoke, replyHandle,
             PrintJson(data.is_null() ? Json::object() : data), *(error ? error : Make<TesselBridge_Error>()));
    };
}

Delegate<void(const String&, void*)> WithReply(
    const TesselBridge_GoogleConnectorService::ServerAuthCodeCallback& callback) {
    return
        [callback](const String& serverClientId, void* replyHandle) { callback(serverClientId, ReplyTo(replyHandle)); };
}

}  // namespace

void TesselBridge_FacebookConnectorService::Connect(const String& fbToken, const String& registrationSource,
                                                    const String& authenticationSource) {
    Call(TesselBridge_FacebookConnect, fbToken, registrationSource, authenticationSource);
}

void TesselBridge_FacebookConnectorService::Disconnect() {
    Call(TesselBridge_FacebookDisconnect);
}

TesselBridge_FacebookConnectorService::State TesselBridge_FacebookConnectorService::GetState() {
    return Call<State>(TesselBridge_FacebookGetState);
}

StringMap TesselBridge_FacebookConnectorService::GetParameters() {
    return Call<StringMap>(TesselBridge_FacebookGetParameters);
}

void TesselBridge_GameCenterConnectorService::Connect(const String& gcPid, const String& salt, const String& signature,
                                                      const String& timestamp, const String& publicKeyUrl,
                                                      const String& registrationSource,
                                                      const String& authenticationSource) {
    Call(TesselBridge_GameCenterConnect, gcPid, salt, signature, timestamp, publicKeyUrl, registrationSource,
         authenticationSource);
}

void TesselBridge_GameCenterConnectorService::Disconnect() {
    Call(TesselBridge_GameCenterDisconnect);
}

TesselBridge_GameCenterConnectorService::State TesselBridge_GameCenterConnectorService::GetState() {
    return Call<State>(TesselBridge_GameCenterGetState);
}

StringMap TesselBridge_GameCenterConnectorService::GetParameters() {
    return Call<StringMap>(TesselBridge_GameCenterGetParameters);
}

void TesselBridge_TwitchConnectorService::Connect(const String& twitchToken, const String& registrationSource,
                                                  const String& authenticationSource) {
    Call(TesselBridge_TwitchConnect, twitchToken, registrationSource, authenticationSource);
}

void TesselBridge_TwitchConnectorService::Disconnect() {
    Call(TesselBridge_TwitchDisconnect);
}

TesselBridge_TwitchConnectorService::State TesselBridge_TwitchConnectorService::GetState() {
    return Call<State>(TesselBridge_TwitchGetState);
}

StringMap TesselBridge_TwitchConnectorService::GetParameters() {
    return Call<StringMap>(TesselBridge_TwitchGetParameters);
}

void TesselBridge_TwitterConnectorService::Connect(const String& twitterToken, const String& twitterTokenSecret,
                                                   const String& registrationSource,
                                                   const String& authenticationSource) {
    Call(TesselBridge_TwitterConnect, twitterToken, twitterTokenSecret, registrationSource, authenticationSource);
}

void TesselBridge_TwitterConnectorService::Disconnect() {
    Call(TesselBridge_TwitterDisconnect);
}

TesselBridge_TwitterConnectorService::State TesselBridge_TwitterConnectorService::GetState() {
    return Call<State>(TesselBridge_TwitterGetState);
}

StringMap TesselBridge_TwitterConnectorService::GetParameters() {
    return Call<StringMap>(TesselBridge_TwitterGetParameters);
}

void TesselBridge_KakaoConnectorService::Connect(const String& kakaoToken, const String& registrationSource,
                                                 const String& authenticationSource) {
    Call(TesselBridge_KakaoConnect, kakaoToken, registrationSource, authenticationSource);
}

void TesselBridge_KakaoConnectorService::Disconnect() {
    Call(TesselBridge_KakaoDisconnect);
}

TesselBridge_KakaoConnectorService::State TesselBridge_KakaoConnectorService::GetState() {
    return Call<State>(TesselBridge_KakaoGetState);
}

StringMap TesselBridge_KakaoConnectorService::GetParameters() {
    return Call<StringMap>(TesselBridge_KakaoGetParameters);
}

void TesselBridge_LineConnectorService::Connect(const String& lineToken, const String& registrationSource,
                                                const String& authenticationSource) {
    Call(TesselBridge_LineConnect, lineToken, registrationSource, authenticationSource);
}

void TesselBridge_LineConnectorService::Disconnect() {
    Call(TesselBridge_LineDisconnect);
}

TesselBridge_LineConnectorService::State TesselBridge_LineConnectorService::GetState() {
    return Call<State>(TesselBridge_LineGetState);
}

StringMap TesselBridge_LineConnectorService::GetParameters() {
    return Call<StringMap>(TesselBridge_LineGetParameters);
}

Ref<TesselBridge_SocialConnectorBase::StateChangedListener>
TesselBridge_GoogleConnectorService::AddStateChangedListener(const StateChangedCallback& callback) {
    return Call<Ref<StateChangedListener>>(TesselBridge_SocialConnectorGoogle_addStateChangedListener, callback);
}

void TesselBridge_GoogleConnectorService::RemoveStateChangedListener(const Ref<StateChangedListener>& listener) {
    RemoveListener(TesselBridge_SocialConnectorGoogle_removeStateChangedListener, listener);
}

void TesselBridge_GoogleConnectorService::Connect(const StringMap& parameters, const String& registrationSource,
                                                  const String& authenticationSource) {
    Call(TesselBridge_SocialConnectorGoogle_connectBase, parameters, registrationSource, authenticationSource);
}

void TesselBridge_GoogleConnectorService::Connect(const ServerAuthCodeCallback& callback) {
    Call(TesselBridge_SocialConnectorGoogle_connect, WithReply(callback));
}

void TesselBridge_GoogleConnectorService::Connect(const ServerAuthCodeCallback& callback,
                                                  const String& registrationSource,
                                                  const String& authenticationSource) {
    Call(TesselBridge_SocialConnectorGoogle_connectWithSources, WithReply(callback), registrationSource,
         authenticationSource);
}

void TesselBridge_GoogleConnectorService::RequestServerAuthCode(const String& serverClientId,
                                                                const RequestCallback& callback) {
    Call(TesselBridge_SocialConnectorGoogle_requestServerAuthCode, serverClientId, ObjectsOnly(callback));
}

void TesselBridge_GoogleConnectorService::Disconnect() {
    Call(TesselBridge_SocialConnectorGoogle_disconnect);
}

TesselBridge_GoogleConnectorService::State TesselBridge_GoogleConnectorService::GetState() {
    return Call<State>(TesselBridge_SocialConnectorGoogle_getState);
}

StringMap TesselBridge_GoogleConnectorService::GetParameters() {
    return Call<StringMap>(TesselBridge_SocialConnectorGoogle_getParameters);
}

}  // namespace Brask
