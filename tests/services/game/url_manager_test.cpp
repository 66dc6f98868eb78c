#include <gmock/gmock.h>

#include "components/messages/client_config.h"
#include "engine/platform/device.h"
#include "game_services_fixture.h"
#include "navigation/links/navigation_flow_service.h"
#include "network/settings/brask_client_config.h"
#include "services/game/platform/url_manager_service.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Keeps the pages that the game hands to the browser.
class RecordingUrlOpener final : public Engine::IUrlOpener {
public:
    bool Open(std::string_view url) override {
        Opened.emplace_back(url);
        return true;
    }

    std::vector<String> Opened;
};

class URLManagerServiceTest : public GameServicesFixture {
protected:
    URLManagerServiceTest() {
        Engine::Device::Install<Engine::IUrlOpener>(m_browser);
        Services->Register<IUIPopupService>(m_popups);
        Services->Register<IURLManagerService>(m_urls);
    }

    /// Raises "OpenURL" as a button does, and answers the question with the option of that label, if one is asked.
    void OpenByAction(const Values& parameters, std::optional<String> answer = std::nullopt) {
        Actions->TriggerAction("OpenURL", parameters);
        if (!answer || m_popups->Open.IsEmpty()) return;
        const auto& options = m_popups->Front().Options;
        const auto chosen = std::ranges::find(options, *answer, [](const auto& each) { return each.ButtonText.Text; });
        ASSERT_NE(chosen, options.end()) << *answer;
        m_popups->Press(static_cast<int>(chosen - options.begin()));
    }

    /// The texts of the question: title, body, then each option, the default one marked.
    std::vector<String> Question() const {
        const auto& box = m_popups->Front();
        std::vector<String> texts{box.Title.Text, box.Message.Text};
        for (const auto& option : box.Options)
            texts.push_back(option.ButtonText.Text + (option.IsDefaultAction ? "*" : ""));
        EXPECT_EQ(box.Layer, UILayerId::LocalPopupLayer);
        EXPECT_FALSE(box.ShowCloseButton);
        return texts;
    }

    static void Configure(std::function<void(ClientConfigData&)> change) {
        const auto record = Make<ClientConfigData>();
        change(*record);
        BraskClientConfig::Instance().SetConfigFromServer(record);
    }

    const Ref<RecordingUrlOpener> m_browser = Make<RecordingUrlOpener>();
    const Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    const Ref<URLManagerService> m_urls = Make<URLManagerService>(*Services);
};

// The action asks first, cancel first and the default; an alias has its own question, an address the plain one, and
// anything else is ignored.
TEST_F(URLManagerServiceTest, TheActionAsksWithTheAliasesQuestionAndOpensOnlyOnceConfirmed) {
    const std::vector<String> plain{"txt_message_openurl_title", "txt_message_openurl_body",
                                    "txt_btn_actionbuttons_cancel*", "txt_btn_ok"};
    const struct {
        const char* parameter;
        std::vector<String> question;
        const char* opened;
    } cases[] = {
        {"URLPrivacy",
         {"txt_privacy_title", "txt_privacy_body", "txt_btn_actionbuttons_cancel*", "txt_btn_viewpolicy"},
         "https://brask.example/privacy"},
        {"URLHelp", plain, "https://help.brask.example/"},
        {"https://brask.example/news", plain, "https://brask.example/news"},
    };
    for (const auto& each : cases) {
        OpenByAction({Value(String(each.parameter))}, "txt_btn_actionbuttons_cancel");
        EXPECT_THAT(m_browser->Opened, IsEmpty()) << each.parameter << ": cancelled";
        OpenByAction({Value(String(each.parameter))});
        ASSERT_EQ(m_popups->Open.Count(), 1) << each.parameter;
        EXPECT_EQ(Question(), each.question) << each.parameter;
        m_popups->Press(1);
        EXPECT_THAT(m_browser->Opened, ElementsAre(each.opened)) << each.parameter;
        m_browser->Opened.clear();
    }

    for (const Values& ignored :
         {Values{}, Values{Value(String())}, Values{Value(String("URLNowhere"))}, Values{Value(3)}}) {
        OpenByAction(ignored);
    }
    EXPECT_TRUE(m_popups->Open.IsEmpty());

    // An address opened without asking goes to the browser at once; one opened with asking waits for the OK.
    m_urls->OpenURI(Uri::Parse("https://brask.example/at-once"), false);
    EXPECT_TRUE(m_popups->Open.IsEmpty());
    EXPECT_THAT(m_browser->Opened, ElementsAre("https://brask.example/at-once"));
    m_urls->OpenURI(Uri::Parse("https://brask.example/asked"), true);
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(Question(), plain);
    EXPECT_THAT(m_browser->Opened, ElementsAre("https://brask.example/at-once"));
}

// Each configuration replaces the addresses it names, keeps those it leaves empty, adds its own aliases, and a known
// alias keeps its question.
TEST_F(URLManagerServiceTest, TheConfigurationReplacesTheAddressesItNamesAndAddsItsOwn) {
    EXPECT_FALSE(m_urls->TryGetURIContainerForAlias("URLLoginMoreInfo")) << "only once a configuration names it";
    Configure([](ClientConfigData& config) {
        config.UrlHelp = "https://help.example/first";
        config.UrlLoginMoreInfo = "https://login.example/";
        config.CustomURLs = {{"URLPrivacy", "https://privacy.example/"}, {"URLNews", "https://news.example/"}};
    });
    Configure([](ClientConfigData& config) {
        config.UrlHelp = "";
        config.UrlSupport = "https://support.example/";
    });

    const struct {
        const char* alias;
        const char* address;
        const char* title;
    } cases[] = {
        {"URLHelp", "https://help.example/first", "txt_message_openurl_title"},
        {"URLSupport", "https://support.example/", "txt_message_openurl_title"},
        {"URLLoginMoreInfo", "https://login.example/", "txt_message_openurl_title"},
        {"URLPrivacy", "https://privacy.example/", "txt_privacy_title"},
        {"URLNews", "https://news.example/", "txt_message_openurl_title"},
        {"URLApache", "https://www.apache.org/licenses/LICENSE-2.0", "txt_message_openurl_title"},
    };
    for (const auto& each : cases) {
        const auto container = m_urls->TryGetURIContainerForAlias(each.alias);
        ASSERT_TRUE(container) << each.alias;
        EXPECT_EQ(container->URI.ToString(), each.address) << each.alias;
        EXPECT_EQ(container->TitleText, each.title) << each.alias;
    }
}

// Opening by alias, as the game-mode screen does, asks nothing; links follow an alias without a question and ask
// before a web address.
TEST_F(URLManagerServiceTest, AnAliasOpensAtOnceAndAWebLinkAsksFirst) {
    m_urls->OpenURIAlias("URLSupport");
    m_urls->OpenURIAlias("URLNowhere");
    EXPECT_THAT(m_browser->Opened, ElementsAre("https://help.brask.example/"));
    EXPECT_TRUE(m_popups->Open.IsEmpty());

    m_browser->Opened.clear();
    const auto links = Make<NavigationFlowService>(*Services);
    links->Goto("urlAlias://URLApache");
    EXPECT_THAT(m_browser->Opened, ElementsAre("https://www.apache.org/licenses/LICENSE-2.0"));
    links->Goto("https://brask.example/news");
    EXPECT_EQ(m_browser->Opened.size(), 1u) << "not before the player confirms";
    m_popups->Press(1);
    EXPECT_THAT(m_browser->Opened,
                ElementsAre("https://www.apache.org/licenses/LICENSE-2.0", "https://brask.example/news"));
}

}  // namespace
}  // namespace Brask
