/*
 * Declares the service that runs links by their prefix and holds the one goto flow that is
 * current. The flow field doubles as the running flag: it is set just before a flow starts and
 * emptied when the flow finishes or is cancelled.
 */
#pragma once

#include "contracts/navigation/i_navigation_flow_service.h"
#include "navigation/links/navigation_locations.h"

namespace Brask {

class NavigationFlowService final : public INavigationFlowService {
public:
    static constexpr const char* PROTOCOL_PREFIX_GOTO = "goto://";
    static constexpr const char* PROTOCOL_PREFIX_ACTION = "action://";
    static constexpr const char* PROTOCOL_PREFIX_NAV = "nav://";
    static constexpr const char* PROTOCOL_PREFIX_URL_ALIAS = "urlAlias://";
    static constexpr const char* PROTOCOL_PREFIX_HTTP = "http://";
    static constexpr const char* PROTOCOL_PREFIX_HTTPS = "https://";
    static constexpr const char* PROTOCOL_PREFIX_APP_STORE = "market://";

    /// Reads the pieces that follow the location: "State", "key=value,key=value", or a state followed by its data.
    static std::vector<GotoData> GetGotoData(std::span<const String> pieces);

    explicit NavigationFlowService(IServiceContext& services);

    void Goto(const String& gotoLink) override;
    // With true, touch input is switched on even when no flow was running.
    void CancelFlows(bool enableInputManager) override;
    bool IsInFlow() const override { return m_currentFlow != nullptr; }
    // Takes the link without its protocol, and only builds the flow: the caller starts it.
    Ref<IFlow> BuildGotoFlow(std::string_view gotoString) override;
    std::optional<NavigationLinkData> GetLinkData(std::string_view link) const override;

private:
    void HandleGotoLink(IServiceContext& services, const String& link);
    void OnFlowFinished(StepFinishType);

    WeakRef<IServiceContext> m_services;
    // Keys are the prefixes above, "://" included.
    Map<String, NavigationLinkData> m_linkHandlers;
    // Keyed by the first piece of a goto link, such as "sector".
    Map<String, Ref<IGotoNavLocation>> m_navLocations;
    Ref<IFlow> m_currentFlow;
};

}  // namespace Brask
