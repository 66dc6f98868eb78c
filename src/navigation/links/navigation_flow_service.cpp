/*
 * Runs links. The part of a link up to and including "://" picks a handler from a table, which
 * passes the rest to the service in charge or, for the URL manager's http handler, the whole link.
 * A goto link becomes a flow of steps instead, and it replaces the flow that is running. Touch
 * input and the event system are switched off before the flow starts and on again in
 * OnFlowFinished.
 */
#include "navigation/links/navigation_flow_service.h"

#include "contracts/navigation/i_navigation_service.h"
#include "core/engine_log.h"
#include "core/uri.h"
#include "flow/flow.h"
#include "flow/navigation_steps.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/input/input_manager.h"
#include "foundation/service_context.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/platform/url_manager_service.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

constexpr std::string_view ProtocolToken = "://";

String TrimProtocol(const String& link) {
    return link.Substring(link.Find(ProtocolToken) + ProtocolToken.size());
}

void HandleActionLink(IServiceContext& services, const String& link) {
    const auto pieces = Split(TrimProtocol(link), "/");
    // The action comes first and the key second. Any other number of pieces, or a key that does
    // not parse, makes the link do nothing.
    const auto key = pieces.size() == 2 ? UIDataKeyRoot::GetDataKeyFromString(pieces[1]) : std::nullopt;
    if (key) services.GetProvider<IUIDataProvidingService>()->HandleDataAction(key->GetFullKey(), pieces[0]);
}

void HandleNavLink(IServiceContext& services, const String& link) {
    services.GetProvider<INavigationService>()->HandleNavigationRequest(TrimProtocol(link));
}

void HandleUrlAliasLink(IServiceContext& services, const String& link) {
    services.GetProvider<IURLManagerService>()->OpenURIAlias(TrimProtocol(link));
}

void HandleHttpLink(IServiceContext& services, const String& link) {
    services.GetProvider<IURLManagerService>()->OpenURI(Uri::Parse(link), true);
}

void SetTouchInput(bool isEnabled) {
    if (const auto input = InputManager::Instance()) isEnabled ? input->EnableInput() : input->DisableInput();
}

// "a=1,b" stores "1" under a and an empty value under b.
void AddData(GotoData& entry, const String& piece) {
    for (const String& part : Split(piece, ",")) {
        const auto keyAndValue = Split(part, "=");
        entry.Data.Add(keyAndValue[0], keyAndValue.size() > 1 ? keyAndValue[1] : "");
    }
}

}  // namespace

// The flag is true for the links that go to the URL manager. The table is keyed with the "://"
// included, as GetLinkData cuts its keys that way.
NavigationFlowService::NavigationFlowService(IServiceContext& services)
    : m_services(&services),
      m_linkHandlers{{PROTOCOL_PREFIX_GOTO, {false, Bind(this, &NavigationFlowService::HandleGotoLink)}},
                     {PROTOCOL_PREFIX_ACTION, {false, &HandleActionLink}},
                     {PROTOCOL_PREFIX_NAV, {false, &HandleNavLink}},
                     {PROTOCOL_PREFIX_URL_ALIAS, {true, &HandleUrlAliasLink}},
                     {PROTOCOL_PREFIX_HTTP, {true, &HandleHttpLink}},
                     {PROTOCOL_PREFIX_HTTPS, {true, &HandleHttpLink}},
                     {PROTOCOL_PREFIX_APP_STORE, {true, &HandleHttpLink}}},
      m_navLocations(CreateNavigationLocations(services)) {}

std::optional<NavigationLinkData> NavigationFlowService::GetLinkData(std::string_view link) const {
    const size_t token = link.find(ProtocolToken);
    const auto* data = token == link.npos ? nullptr : m_linkHandlers.Find(link.substr(0, token + ProtocolToken.size()));
    return data ? std::optional(*data) : std::nullopt;
}

void NavigationFlowService::Goto(const String& gotoLink) {
    if (const auto data = GetLinkData(gotoLink)) data->linkHandler(*m_services.Lock(), gotoLink);
}

void NavigationFlowService::HandleGotoLink(IServiceContext& services, const String& link) {
    const auto pieces = Split(TrimProtocol(link), PROTOCOL_PREFIX_GOTO);
    // Building comes before cancelling and locking, so when a location throws over missing data,
    // the running flow and the input are left as they were.
    const auto flow = BuildGotoFlow(pieces.front());
    for (const String& later : std::span(pieces).subspan(1)) flow->AddStep(Make<ChainedGotoStep>(services, later));

    CancelFlows(false);  // Two flows would fight over the screen.
    SetTouchInput(false);
    services.GetProvider<IEventSystemService>()->DisableEventSystem();
    // Set before Start, because a flow that finishes inside Start clears this field through
    // OnFlowFinished; a later assignment would bring the finished flow back.
    m_currentFlow = flow;
    if (!CatchAndLog(link, [&] { flow->Start(Bind(this, &NavigationFlowService::OnFlowFinished)); }))
        CancelFlows(false);
}

void NavigationFlowService::OnFlowFinished(StepFinishType) {
    m_services->GetProvider<IEventSystemService>()->EnableEventSystem();
    SetTouchInput(true);
    m_currentFlow = nullptr;
}

void NavigationFlowService::CancelFlows(bool enableInputManager) {
    // The field is emptied before CancelFlow runs, so a call that comes back in here during the
    // cancel finds no flow to cancel again.
    if (const auto flow = std::exchange(m_currentFlow, nullptr)) flow->CancelFlow();
    if (enableInputManager) SetTouchInput(true);
}

Ref<IFlow> NavigationFlowService::BuildGotoFlow(std::string_view gotoString) {
    if (gotoString.ends_with('/')) gotoString.remove_suffix(1);
    const auto pieces = Split(gotoString, "/");
    auto flow = Make<Flow>(*m_services.Lock());
    // The first piece names the location and the rest is its data. An unknown location yields an
    // empty flow, not an error.
    if (const auto location = m_navLocations.GetOrDefault(pieces.front())) {
        flow->AddStep(location->GetStep(GetGotoData(std::span(pieces).subspan(1))));
    }
    return flow;
}

// "sectorId=7/Map/poiId=3" gives two entries: one with only sectorId, and Map with poiId. Data
// that follows data, as in "a=1/b=2", stays in separate entries, which the paired custom steps
// depend on.
std::vector<GotoData> NavigationFlowService::GetGotoData(std::span<const String> pieces) {
    std::vector<GotoData> entries;
    for (size_t i = 0; i < pieces.size(); ++i) {
        GotoData& entry = entries.emplace_back();
        if (pieces[i].Contains("=")) {
            AddData(entry, pieces[i]);
            continue;
        }
        entry.StateName = pieces[i];
        if (i + 1 < pieces.size() && pieces[i + 1].Contains("=")) AddData(entry, pieces[++i]);
    }
    return entries;
}

}  // namespace Brask
