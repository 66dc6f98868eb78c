/*
 * Gathers the player's and the device's particulars into a string map, enciphers the map and puts
 * it, escaped, into the query of a web address. The work has two halves: RequestURL fills the map
 * and asks for the persona id, and the answer adds the last two entries and has the address
 * assembled. The result leaves through one of two events, OnURLReady or OnFailed. The static
 * helpers work out the platform name, the age and the escaping and touch no member.
 */
#include "screens/profile/help_ticket_url_builder.h"

#include <cmath>

#include "components/messages/players.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/clock.h"
#include "core/engine_log.h"
#include "core/format.h"
#include "engine/platform/device.h"
#include "engine/platform/screen.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/util/zazor.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "sdk_bridge/tessel_bridge_age_compliance.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/platform/scheduling_service.h"

namespace Brask {

HelpTicketUrlBuilder::HelpTicketUrlBuilder(IServiceContext& services) : m_services(&services) {}

// Keeps what stands before the first '-' or '_': "en-US" gives "en". Without a separator the
// search returns npos, which the minimum brings down to the length, so the whole tag stays.
String HelpTicketUrlBuilder::LanguageCode() const {
    const String& name = m_services->GetProvider<ILocalizationService>()->CurrentCultureInfo().Name;
    const std::string_view tag = name.View();
    return String(tag.substr(0, std::min(tag.find_first_of("-_"), tag.size())));
}

// Fills the map before it sends the request, so the particulars are complete even if the answer
// comes within the call.
void HelpTicketUrlBuilder::RequestURL() {
    IServiceContext& services = *m_services.Lock();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    const auto& agent = services.GetProvider<IUserAgentService>()->UserAgent();
    const auto invariant = [](int64_t number) { return Format(Culture::Invariant(), "{0}", number); };

    const String playerId = localPlayer->LocalPlayerId().ToString();
    m_payload.Set(PLAYERID, playerId);

    // Whole days only: 36 hours since the first start give 1. Without a recorded first start the
    // count stays 0.
    int64_t days = 0;
    if (const auto firstStart = SchedulingService::GetTimeByKey(SchedulingService::FIRST_STARTUP_KEY)) {
        days = TimeSpan((SchedulingService::Now() - *firstStart) * TimeSpan::TicksPerMillisecond).Days();
    }
    m_payload.Set(DAYS_SINCE_INSTALL, invariant(days));
    m_payload.Set(DEVICE_ID, TesselBridge_ApplicationEnvironment::GetDeviceString());
    m_payload.Set(DEVICE_NAME, agent.DeviceModel);
    m_payload.Set(DEVICE_OS_VERSION, agent.OsVersion);
    m_payload.Set(LANGUAGE, LanguageCode());

    const auto player = localPlayer->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    // A missing entity, summary or contents counts as level 0.
    const int hqLevel = summary && summary->Contents ? summary->Contents->HqLevel : 0;
    m_payload.Set(HQ_LEVEL, invariant(hqLevel));
    m_payload.Set(CLIENT_VERSION, agent.ClientVersion);

    const DateTime now = Clock::LocalNow();
    // An unknown birthdate is replaced by the present moment, which makes the age 0.
    const DateTime birthday = TesselBridge_AgeCompliance::getBirthdate().value_or(now);
    m_payload.Set(CUSTOMER_AGE, invariant(GetTotalYearsElapsed(birthday, now)));

    // The callback holds a strong reference, so the builder lives until the answer arrives even if
    // its owner has let go of it.
    services.GetProvider<IRemotePlayerInfoService>()->RequestPersonaIdFromPlayerId(
        playerId, [self = Ref(this)](const String& personaId) { self->RecievedPersonaIdCallback(personaId); });
}

void HelpTicketUrlBuilder::RecievedPersonaIdCallback(const String& personaId) {
    m_payload.Set(PERSONA_ID, personaId);
    m_payload.Set(CUSTOMER_ID, personaId);
    // OnURLReady is raised inside this try as well, so an Error thrown by a listener also ends in
    // OnFailed.
    try {
        FinalizeTicketURL();
    } catch (const Error& error) {
        EngineLog::Error(fmt::format("The support ticket's address could not be built: {}", error.what()));
        OnFailed.Raise();
    }
}

void HelpTicketUrlBuilder::FinalizeTicketURL() {
    const String language = LanguageCode();
    const String platform = GetPlatformName();
    // Only what is in the map by now reaches the token. It is escaped because a raw '&', '=' or
    // '+' would change how the query is read.
    const String token = EscapeToken(ZazorUtil::EncryptJSON(m_payload).View());
    const String base = BraskClientConfig::Instance().GetFeatureConfigString(BASE_URL_FEATURE, BASE_HELP_URL);
    const String address = Format(Culture::Invariant(), "{0}/{1}/{2}/{3}/5?platform={4}&tptk={5}&tpgid={6}{7}", base,
                                  language, FRANCHISE_URL, PRODUCT_URL, platform, token, GAME_URL, String(""));
    OnURLReady.Raise(address);
}

String HelpTicketUrlBuilder::EscapeToken(std::string_view text) {
    static constexpr std::string_view Reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char Hex[] = "0123456789abcdef";
    std::string escaped;
    // Bytes are read as unsigned so that those above 0x7F give valid digit indexes. A space
    // becomes '+', so a real '+' (0x2B) must become "%2b".
    for (const unsigned char byte : text) {
        if (byte == ' ') {
            escaped += '+';
        } else if (byte < 0x20 || byte > 0x7E || Reserved.find(static_cast<char>(byte)) != std::string_view::npos) {
            escaped += '%';
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0xF];
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return String(escaped);
}

int HelpTicketUrlBuilder::GetTotalYearsElapsed(DateTime birthday, DateTime now) {
    // Counted as the calendar counts from its first day, leap days and all.
    return (DateTime::MinValue() + (now - birthday)).Year() - 1;
}

// Pixels divided by dots per inch give each side: 1080 by 2340 at 450 is 2.4 by 5.2 inches, a
// diagonal of about 5.7, which GetPlatformName counts as small.
float HelpTicketUrlBuilder::DeviceDiagonalSizeInInches() {
    const float dpi = Engine::Screen::Dpi();
    const float width = static_cast<float>(Engine::Screen::Width()) / dpi;
    const float height = static_cast<float>(Engine::Screen::Height()) / dpi;
    return std::sqrt(width * width + height * height);
}

String HelpTicketUrlBuilder::GetPlatformName() {
    const float diagonal = DeviceDiagonalSizeInInches();
    // A diagonal that cannot be measured (no dots per inch) counts as a tablet.
    const bool small = diagonal <= 6.5f;
    const auto platform = Engine::Device::Description().Platform;
    if (platform == Engine::RuntimePlatform::Android) return small ? "android-phone" : "android-tablet";
    // Whatever is neither Android nor a small IPhonePlayer ends as "ipad", other platforms
    // included.
    return small && platform == Engine::RuntimePlatform::IPhonePlayer ? "iphone" : "ipad";
}

}  // namespace Brask
