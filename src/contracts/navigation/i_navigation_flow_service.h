#pragma once

#include <optional>

#include "core/delegate.h"

namespace Brask {

class IFlow;
class IServiceContext;

using LinkHandler = Delegate<void(IServiceContext& services, const String& link)>;

struct NavigationLinkData {
    /// The link leaves the game.
    bool isExternal = false;
    LinkHandler linkHandler;
};

/// Follows the links that texts, buttons, tasks and offers carry: "goto://" walks to a screen, "action://" fires a
/// model's action, "nav://" requests a transition, and "urlAlias://", "http://", "https://" and "market://" open an
/// outside address. The player's input is blocked while a goto link is followed.
class INavigationFlowService : public virtual Object {
public:
    /// A link with an unknown protocol is ignored; a malformed goto link throws.
    virtual void Goto(const String& gotoLink) = 0;
    virtual void CancelFlows(bool enableInputManager) = 0;
    virtual bool IsInFlow() const = 0;
    /// From a goto link without its protocol.
    virtual Ref<IFlow> BuildGotoFlow(std::string_view gotoString) = 0;
    virtual std::optional<NavigationLinkData> GetLinkData(std::string_view link) const = 0;
};

}  // namespace Brask
