// What a desktop does not have: remote push, the Google sign-in and the other platforms' connectors. They say so.

#include "tessel/entry_table.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

constexpr int32_t GOOGLE_DISABLED = 1;
constexpr int32_t CONNECTOR_DISCONNECTED = 1;

void RefusePush(PushFn success, CallbackData successData, PushFn error, CallbackData errorData, PushFn tracking,
                CallbackData trackingData, PushFn inApp, CallbackData inAppData) {
    const Reply<int32_t, Text> neverCalled[] = {{success, successData}, {tracking, trackingData}, {inApp, inAppData}};
    Runtime::Session()->Post([reply = Reply<int32_t, Text>(error, errorData)] {
        reply(static_cast<int32_t>(SdkError::NotAvailable), "Remote push is not available on the desktop.");
    });
}

/// The error has no cause, which tells the game that no sign-in was attempted and there is nothing to show.
void RefuseGoogle(TextFn done, CallbackData data) {
    Runtime::Session()->Post([reply = Reply<Text, Handle>(done, data)] {
        reply("", Publish(Fail(SdkError::NotAvailable, "The Google sign-in is not available on the desktop.")));
    });
}

template <class Connect>
void AddConnector(EntryTable& table, const Connect& connect, const Entry<void()>& disconnect,
                  const Entry<int32_t()>& getState, const Entry<TesselBridge_Map()>& getParameters) {
    table.Add(connect,
              [](auto...) { EngineLog::Warning("Tessel: platform sign-ins are not available on the desktop."); });
    table.Add(disconnect, [] {});
    table.Add(getState, [] { return CONNECTOR_DISCONNECTED; });
    table.Add(getParameters, [] { return TesselBridge_Map{}; });
}

}  // namespace

void AddUnavailableEntries(EntryTable& table) {
    table.Add(TesselBridge_PushWisp_start, [](Text, double, Bool32, auto... callbacks) { RefusePush(callbacks...); });
    table.Add(TesselBridge_PushWisp_getRegistrationStatus, [] { return false; });

    table.Add(TesselBridge_GoogleService_getState, [] { return GOOGLE_DISABLED; });
    table.Add(TesselBridge_GoogleService_login, [](TextArray scopes, TextFn done, CallbackData data) {
        TakeTexts(scopes);
        RefuseGoogle(done, data);
    });
    table.Add(TesselBridge_GoogleService_logout, [] {});
    table.Add(TesselBridge_GoogleService_requestServerAuthCode,
              [](Text, TextFn done, CallbackData data) { RefuseGoogle(done, data); });
    table.Add(TesselBridge_GoogleService_requestUserInfo,
              [](TextFn done, CallbackData data) { RefuseGoogle(done, data); });

    AddConnector(table, TesselBridge_FacebookConnect, TesselBridge_FacebookDisconnect, TesselBridge_FacebookGetState,
                 TesselBridge_FacebookGetParameters);
    AddConnector(table, TesselBridge_GameCenterConnect, TesselBridge_GameCenterDisconnect,
                 TesselBridge_GameCenterGetState, TesselBridge_GameCenterGetParameters);
    AddConnector(table, TesselBridge_TwitchConnect, TesselBridge_TwitchDisconnect, TesselBridge_TwitchGetState,
                 TesselBridge_TwitchGetParameters);
    AddConnector(table, TesselBridge_TwitterConnect, TesselBridge_TwitterDisconnect, TesselBridge_TwitterGetState,
                 TesselBridge_TwitterGetParameters);
    AddConnector(table, TesselBridge_KakaoConnect, TesselBridge_KakaoDisconnect, TesselBridge_KakaoGetState,
                 TesselBridge_KakaoGetParameters);
    AddConnector(table, TesselBridge_LineConnect, TesselBridge_LineDisconnect, TesselBridge_LineGetState,
                 TesselBridge_LineGetParameters);
    table.Add(TesselBridge_SocialConnectorGoogle_getState, [] { return CONNECTOR_DISCONNECTED; });
}

}  // namespace Brask::Tessel
