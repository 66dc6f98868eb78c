#include <gmock/gmock.h>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/helpers/brask_test_helper.h"
#include "automation/register_types.h"
#include "automation/taf_brask.h"
#include "components/messages/players.h"
#include "processors/processor_fixture.h"
#include "support/game/taf_test_thread.h"
#include "taf/engine_proxy.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

/// An alliance list of some pages as the game side answers it: the page shown, its count, which page lists which
/// alliance and which leader, and the clicks on its page button; the local player is "me".
class AllianceListTest : public ProcessorFixture {
protected:
    using Point = AutomationPoint<>;
    using KeyPoint = AutomationPoint<const String&>;

    void SetUp() override {
        ConnectAutomationToFramework();
        Taf::EngineProxy::Instantiate();
        BraskTestHelper::SetServices(Services);
        TAFBrask::OnGetAllianceListPageCount.Add(m_pages);
        TAFBrask::OnWaitUntilAllianceListReady.Add(m_ready);
        TAFBrask::OnAllianceExistsInList.Add(m_exists);
        TAFBrask::OnGetAllianceLeaderIdInList.Add(m_leader);
        TAFBrask::OnClickButton.Add(m_click);
    }
    void TearDown() override {
        TAFBrask::OnGetAllianceListPageCount.Remove(m_pages);
        TAFBrask::OnWaitUntilAllianceListReady.Remove(m_ready);
        TAFBrask::OnAllianceExistsInList.Remove(m_exists);
        TAFBrask::OnGetAllianceLeaderIdInList.Remove(m_leader);
        TAFBrask::OnClickButton.Remove(m_click);
        BraskTestHelper::SetServices(nullptr);
    }
    /// Runs a step of a suite, whose reads of the game run on the game side's frames.
    std::exception_ptr RunStep(const std::function<void()>& step) {
        return Taf::RunOnTestThread(step, [this] { StepFrames(1); });
    }
    static std::string MessageOf(const std::exception_ptr& failure) {
        return Taf::TAFCore::FormatTestResultDescription(failure).Str();
    }

    int32_t m_pageCount = 3;
    int32_t m_shown = 0;
    /// The names on each page.
    std::vector<std::vector<String>> m_names{{"0A1B"}, {"C2D3"}, {"3FA0"}};
    std::vector<String> m_clicks;

    Point::Listener m_pages = [this] {
        TAFBrask::RespondGetAllianceListPageCount(m_pageCount);
        return true;
    };
    Point::Listener m_ready = [] {
        TAFBrask::RespondWaitUntilAllianceListReady();
        return true;
    };
    KeyPoint::Listener m_exists = [this](const String& name) {
        const auto& page = m_names.at(static_cast<size_t>(m_shown));
        TAFBrask::RespondAllianceExistsInList(std::ranges::find(page, name) != page.end());
        return true;
    };
    /// The leader's id that each page shows for the alliance looked up.
    std::vector<String> m_leaders{"p1", "me", "p3"};
    std::vector<String> m_lookedUp;
    KeyPoint::Listener m_leader = [this](const String& text) {
        m_lookedUp.push_back(text);
        TAFBrask::RespondGetAllianceLeaderIdInList(m_leaders.at(static_cast<size_t>(m_shown)));
        return true;
    };
    KeyPoint::Listener m_click = [this](const String& path) {
        m_clicks.push_back(path);
        if (path == "NextPage") ++m_shown;
        return true;
    };
};

TEST_F(AllianceListTest, TheSearchPagesOnUntilTheAllianceIsListedAndStaysOnThatPage) {
    bool onThird = false;
    bool missing = true;
    auto failure = Taf::RunOnTestThread([&] { onThird = AllianceTestHelper::AllianceExists("3FA0"); });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_TRUE(onThird);
    EXPECT_EQ(m_clicks, (std::vector<String>{"NextPage", "NextPage"}));
    EXPECT_EQ(m_shown, 2);

    m_shown = 0;
    m_clicks.clear();
    failure = Taf::RunOnTestThread([&] { missing = AllianceTestHelper::AllianceExists("FFFF"); });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_FALSE(missing);
    EXPECT_EQ(m_clicks.size(), 2u) << "no click past the last page";

    m_pageCount = 0;
    m_clicks.clear();
    bool none = true;
    failure = Taf::RunOnTestThread([&] { none = AllianceTestHelper::AllianceExists("3FA0"); });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_FALSE(none) << "an empty list has no alliance, and is not asked";
    EXPECT_TRUE(m_clicks.empty());
}

// Whether the player disbands or leaves: the player leads the alliance when some page's leader for it is the player,
// compared exactly; the search pages on until it finds the player and no further.
TEST_F(AllianceListTest, ThePlayerLeadsTheAllianceWhenAPageNamesThePlayerAsItsLeader) {
    bool leads = false;
    auto failure = RunStep([&] { leads = AllianceTestHelper::IsPlayerAllianceLeader("A1"); });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_TRUE(leads);
    EXPECT_EQ(m_clicks, std::vector<String>{"NextPage"});
    EXPECT_EQ(m_lookedUp, (std::vector<String>{"A1", "A1"}));

    m_leaders = {"p1", "ME", "me2"};
    m_shown = 0;
    m_clicks.clear();
    failure = RunStep([&] { leads = AllianceTestHelper::IsPlayerAllianceLeader("A1"); });
    EXPECT_FALSE(failure) << MessageOf(failure);
    EXPECT_FALSE(leads);
    EXPECT_EQ(m_clicks.size(), 2u);
}

// A player is in an alliance only with an id: none, or an empty one, which shows between a join and the server's
// answer, is no alliance.
TEST_F(AllianceListTest, ThePlayerHasAnAllianceOnlyWithANonEmptyId) {
    EXPECT_FALSE(AllianceTestHelper::PlayerAllianceExists()) << "no summary contents";
    for (const auto& [id, exists] :
         std::vector<std::pair<String, bool>>{{String(), false}, {"", false}, {"A1", true}}) {
        Push("me", {With<PlayerSummaryData>([&](auto& d) {
                 d.Contents = With<PlayerSummaryContentsData>([&](auto& c) { c.AllianceId = id; });
             })});
        EXPECT_EQ(AllianceTestHelper::PlayerAllianceExists(), exists) << id.Str();
    }
}

TEST(AllianceNameTest, NamesHaveFourHexadecimalDigitsEvenForSmallValues) {
    const struct {
        uint32_t Value;
        const char* Name;
    } cases[] = {{0x7A3F12C4, "7A3F"}, {0x1000, "1000"}, {0xABC, "0ABC"}, {0x5, "0005"}, {0, "0000"}};
    for (const auto& each : cases) EXPECT_EQ(AllianceTestHelper::AllianceNameFromValue(each.Value), each.Name);
}

}  // namespace
}  // namespace Brask::Automation
