/*
 * Maps aliases to web addresses with confirmation texts and opens them on the device, either
 * directly or from the confirm button of a message box. The constructor subscribes to the UI
 * action and to configuration updates, then fills in the built-in aliases. A later update replaces
 * addresses but not texts. Lookups take an alias or a plain address in the same string.
 */
#include "services/game/platform/url_manager_service.h"

#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "engine/platform/device.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"

namespace Brask {

URLManagerService::URLManagerService(IServiceContext& services) : m_services(&services) {
    m_subscriptions.Add(services.GetProvider<IUIActionRegistry>()->Subscribe(
        "OpenURL", Bind(this, &URLManagerService::HandleOpenURIAction)));
    m_subscriptions.Add(BraskClientConfig::Instance().OnConfigUpdate,
                        Bind(this, &URLManagerService::OnClientConfigUpdated));

    // These five share one address until the configuration gives them their own.
    for (const char* alias : {"URLHelp", "URLForum", "URLFeedback", "URLSupport", "URLService"}) {
        AddURIAlias(alias, URIContainer{Uri::Parse("https://help.brask.example/")});
    }
    AddURIAlias("URLApache", URIContainer{Uri::Parse("https://www.apache.org/licenses/LICENSE-2.0")});
    // The privacy page brings its own title, body and button text; the aliases above use the
    // defaults of URIContainer.
    AddURIAlias("URLPrivacy", URIContainer{Uri::Parse("https://brask.example/privacy"), "txt_privacy_title",
                                           "txt_privacy_body", "txt_btn_viewpolicy"});
}

void URLManagerService::AddURIAlias(const String& urlAlias, const std::optional<URIContainer>& container) {
    if (container) m_aliases.Set(urlAlias, *container);
}

void URLManagerService::UpdateOrAddURIForAlias(const String& urlAlias, const std::optional<Uri>& urlAddress) {
    // Only the address is assigned. An alias seen for the first time gets a container with the
    // default texts, while "URLPrivacy" keeps its own.
    if (urlAddress) m_aliases.GetOrAdd(urlAlias).URI = *urlAddress;
}

void URLManagerService::OnClientConfigUpdated() {
    const auto& config = BraskClientConfig::Instance();
    UpdateOrAddURIForAlias("URLHelp", config.UrlHelp());
    UpdateOrAddURIForAlias("URLForum", config.UrlForum());
    // This alias has no built-in entry, so it first exists once the configuration supplies an
    // address.
    UpdateOrAddURIForAlias("URLLoginMoreInfo", config.UrlLoginMoreInfo());
    UpdateOrAddURIForAlias("URLFeedback", config.UrlFeedback());
    UpdateOrAddURIForAlias("URLSupport", config.UrlSupport());
    UpdateOrAddURIForAlias("URLService", config.UrlService());
    UpdateOrAddURIForAlias("URLApache", config.UrlApache());
    UpdateOrAddURIForAlias("URLPrivacy", config.UrlPrivacy());
    // Custom entries come last, so one that reuses an alias from above wins. An address that does
    // not parse leaves its alias as it was.
    for (const auto& [alias, address] : config.CustomURLs()) UpdateOrAddURIForAlias(alias, Uri::TryParse(address));
}

std::optional<URLManagerService::URIContainer> URLManagerService::TryGetURIContainerForAlias(
    std::string_view urlAlias) const {
    // Known aliases are tried before the text is parsed as an address, so an alias takes
    // precedence.
    if (const auto* known = m_aliases.Find(urlAlias)) return *known;
    if (const auto uri = Uri::TryParse(urlAlias)) return URIContainer{*uri};
    return std::nullopt;
}

void URLManagerService::OpenURIAlias(std::string_view urlAlias) {
    if (const auto container = TryGetURIContainerForAlias(urlAlias)) OpenURIContainer(*container);
}

void URLManagerService::OpenURI(const Uri& uri, bool confirm) {
    confirm ? OpenURIContainerWithConfirmation({uri}) : OpenURIContainer({uri});
}

void URLManagerService::HandleOpenURIAction(std::string_view, const Values& actionParams) {
    // Only the first parameter is used, and it must be a string; otherwise the action is ignored.
    if (actionParams.empty() || !actionParams[0].Is<String>()) return;
    if (const auto container = TryGetURIContainerForAlias(actionParams[0].As<String>()))
        OpenURIContainerWithConfirmation(*container);
}

void URLManagerService::OpenURIContainer(const URIContainer& container) {
    Engine::Device::UrlOpener().Open(container.URI.ToString());
}

void URLManagerService::OpenURIContainerWithConfirmation(const URIContainer& container) {
    // The button may be pressed after this call has returned, so the action holds its own copy of
    // the container and a reference that keeps the service alive.
    const Action open = [self = Ref(this), container] { self->OpenURIContainer(container); };
    // The cancel option carries no action, so nothing is opened through it.
    m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::LocalPopupLayer,
        .Title = container.TitleText,
        .Message = container.BodyText,
        .Options = {{"txt_btn_actionbuttons_cancel", nullptr, true}, {container.ConfirmButtonText, open}},
    });
}

}  // namespace Brask
