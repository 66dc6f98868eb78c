#pragma once

#include "core/containers.h"
#include "core/delegate.h"
#include "core/uri.h"
#include "core/value.h"

namespace Brask {

class IServiceContext;

/// Opens outside pages in the browser.
class IURLManagerService : public virtual Object {
public:
    /// By an alias such as "URLHelp", or by address, without asking. Anything else is ignored.
    virtual void OpenURIAlias(std::string_view urlAlias) = 0;
    virtual void OpenURI(const Uri& uri, bool confirm) = 0;
};

/// The client configuration replaces the built-in addresses and adds aliases. The UI action "OpenURL" opens one after
/// asking the player.
class URLManagerService final : public IURLManagerService, public Disposable {
public:
    /// An address with the text ids of its confirmation.
    struct URIContainer {
        Uri URI;
        String TitleText = "txt_message_openurl_title";
        String BodyText = "txt_message_openurl_body";
        String ConfirmButtonText = "txt_btn_ok";
    };

    explicit URLManagerService(IServiceContext& services);

    void OpenURIAlias(std::string_view urlAlias) override;
    void OpenURI(const Uri& uri, bool confirm) override;
    /// Sets the alias to the container, its confirmation included; none changes nothing.
    void AddURIAlias(const String& urlAlias, const std::optional<URIContainer>& container);
    /// No address keeps the old one; a known alias keeps its confirmation.
    void UpdateOrAddURIForAlias(const String& urlAlias, const std::optional<Uri>& urlAddress);
    std::optional<URIContainer> TryGetURIContainerForAlias(std::string_view urlAlias) const;

private:
    static void OpenURIContainer(const URIContainer& container);
    void OpenURIContainerWithConfirmation(const URIContainer& container);
    void OnClientConfigUpdated();
    void HandleOpenURIAction(std::string_view actionName, const Values& actionParams);
    void OnDispose() override { m_subscriptions.Clear(); }

    WeakRef<IServiceContext> m_services;
    Map<String, URIContainer> m_aliases;
    Subscriptions m_subscriptions;
};

}  // namespace Brask
