#pragma once

#include "core/delegate.h"
#include "network/connectivity/network_info.h"

namespace Brask {

class IServiceContext;
class IUIPanelService;

/// The warning that shows while there is no way to the server. It always follows the network; both calls only apply
/// the present state again, for when the panels were reset.
class INetworkStatusOverlay : public virtual Object {
public:
    virtual void Disable() = 0;
    virtual void Enable() = 0;
};

class NetworkStatusOverlay final : public INetworkStatusOverlay {
public:
    static constexpr const char* PANEL_ID = "NetworkWarning";

    explicit NetworkStatusOverlay(IServiceContext& context);

    void Disable() override { UpdateState(); }
    void Enable() override { UpdateState(); }

private:
    void HandleNetworkInfoChanged(NetworkInfo info);
    void UpdateState();

    Ref<IUIPanelService> m_panelService;
    bool m_networkActive = false;
};

}  // namespace Brask
