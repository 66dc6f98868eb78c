// What the SDK tells of the application, the device and the player's ids, and the birth date that it keeps.

#include "engine/platform/device.h"
#include "tessel/entry_table.h"
#include "tessel/notification_center.h"
#include "tessel/platform_protocol.h"
#include "tessel/profile.h"
#include "tessel/settings.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

constexpr const char* GAME_PLAYER_ID = "gamePlayerId";
/// The address that phones report to applications which may not see the real one.
constexpr const char* HIDDEN_MAC_ADDRESS = "02:00:00:00:00:00";
/// The desktop is not registered with a server platform, which would hand out the sell, product and hardware ids.
constexpr const char* UNREGISTERED_ID = "0";

/// What the game has set for this run.
struct Environment {
    explicit Environment(Runtime& runtime) : Player(runtime.Get<Profile>()) {}

    Map<String, String> AllPlayerIds() const {
        Map<String, String> ids{{"persona", Player.PersonaId()}};
        if (Player.IsSignedIn()) ids.Add("hubline", Player.PersonaId());
        for (const auto& [kind, id] : PlayerIds) ids.Set(kind, id);
        return ids;
    }

    void SetPlayerId(const String& kind, const String& id) {
        if (kind.IsNullOrEmpty() || id.IsNullOrEmpty()) {
            PlayerIds.Remove(kind);
        } else {
            PlayerIds.Set(kind, id);
        }
    }

    const Profile& Player;
    String LanguageCode = Replace(Engine::Device::Description().Locale, "_", "-");
    Map<String, String> PlayerIds;
};

void AddApplicationEntries(EntryTable& table) {
    table.Add(TesselBridge_ApplicationEnvironment_getApplicationBundleId, [] { return Settings::Current().BundleId; });
    table.Add(TesselBridge_ApplicationEnvironment_getApplicationName,
              [] { return Settings::Current().ApplicationName; });
    table.Add(TesselBridge_ApplicationEnvironment_getApplicationVersion,
              [] { return Settings::Current().ApplicationVersion; });
    table.AddFor<Environment>(TesselBridge_ApplicationEnvironment_getApplicationLanguageCode,
                              [](Environment& environment) { return environment.LanguageCode; });
    table.AddFor<Environment>(TesselBridge_ApplicationEnvironment_setApplicationLanguageCode,
                              [](Environment& environment, Text code) { environment.LanguageCode = code; });
    table.Add(TesselBridge_ApplicationEnvironment_getDeviceString,
              [] { return Engine::Device::Description().DeviceModel; });
    table.Add(TesselBridge_ApplicationEnvironment_getMACAddress, [] { return String(HIDDEN_MAC_ADDRESS); });
}

void AddIdEntries(EntryTable& table) {
    table.AddFor<Environment>(TesselBridge_ApplicationEnvironment_getPlayerIdMap,
                              [](Environment& environment) { return CopyMap(environment.AllPlayerIds()); });
    table.AddFor<Environment>(TesselBridge_ApplicationEnvironment_setPlayerId,
                              [](Environment& environment, Text kind, Text id) { environment.SetPlayerId(kind, id); });
    table.AddFor<Environment>(
        TesselBridge_ApplicationEnvironment_getGameSpecifiedPlayerId,
        [](Environment& environment) { return environment.PlayerIds.GetOrDefault(GAME_PLAYER_ID); });
    table.AddFor<Environment>(TesselBridge_ApplicationEnvironment_setGameSpecifiedPlayerId,
                              [](Environment& environment, Text id) { environment.SetPlayerId(GAME_PLAYER_ID, id); });

    table.AddFor<Profile>(TesselBridge_CorbelEnvironment_getKivoDeviceId,
                          [](Profile& profile) { return profile.DeviceId(); });
    table.AddFor<Profile>(TesselBridge_CorbelEnvironment_getCorbelId,
                          [](Profile& profile) { return profile.PersonaId(); });
    table.Add(TesselBridge_CorbelEnvironment_getSellId, [] { return String(UNREGISTERED_ID); });
    table.Add(TesselBridge_CorbelEnvironment_getProductId, [] { return String(UNREGISTERED_ID); });
    table.Add(TesselBridge_CorbelEnvironment_getKivoHardwareId, [] { return String(UNREGISTERED_ID); });
}

void AddAgeEntries(EntryTable& table) {
    table.Add(TesselBridge_ApplicationEnvironment_getAgeCompliance, [] { return Platform::MINIMUM_AGE; });
    table.AddFor<NotificationCenter>(
        TesselBridge_ApplicationEnvironment_refreshAgeCompliance,
        [](NotificationCenter& center) { center.PostResult("tessel.notification.age_compliance_refreshed"); });
    table.AddFor<Profile>(TesselBridge_AgeCompliance_setBirthdate,
                          [](Profile& profile, double seconds) { profile.SetBirthdate(seconds); });
    table.Add(TesselBridge_AgeCompliance_getBirthdate, [] {
        // A failed entry would answer 0, which reads as a grown-up born in 1970.
        double birthdate = UNSET_BIRTHDATE;
        CatchAndLog("Reading the birth date", [&] { birthdate = Runtime::Session()->Get<Profile>().Birthdate(); });
        return birthdate;
    });
}

}  // namespace

void AddEnvironmentEntries(EntryTable& table) {
    AddApplicationEntries(table);
    AddIdEntries(table);
    AddAgeEntries(table);
}

}  // namespace Brask::Tessel
