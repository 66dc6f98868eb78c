#include <gmock/gmock.h>

#include "automation/helpers/alliance_test_helper.h"
#include "automation/register_types.h"
#include "automation/taf_brask.h"
#include "support/game/taf_test_thread.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

/// An alliance list of some pages as the game side answers it: the page shown, its count, which page lists which
/// alliance, and the clicks on its page button.
class AllianceListTest : public testing::Test {
protected:
    using Point = AutomationPoint<>;
    using KeyPoint = AutomationPoint<const String&>;

    void SetUp() override {
        ConnectAutomationToFramework();
        TAFBrask::OnGetAllianceListPageCount.Add(m_pages);
        TAFBrask::OnWaitUntilAllianceListReady.Add(m_ready);
        TAFBrask::OnAllianceExistsInList.Add(m_exists);
        TAFBrask::OnClickButton.Add(m_click);
    }
    void TearDown() override {
        TAFBrask::OnGetAllianceListPageCount.Remove(m_pages);
        TAFBrask::OnWaitUntilAllianceListReady.Remove(m_ready);
        TAFBrask::OnAllianceExistsInList.Remove(m_exists);
        TAFBrask::OnClickButton.Remove(m_click);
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

TEST(AllianceNameTest, NamesHaveFourHexadecimalDigitsEvenForSmallValues) {
    const struct {
        uint32_t Value;
        const char* Name;
    } cases[] = {{0x7A3F12C4, "7A3F"}, {0x1000, "1000"}, {0xABC, "0ABC"}, {0x5, "0005"}, {0, "0000"}};
    for (const auto& each : cases) EXPECT_EQ(AllianceTestHelper::AllianceNameFromValue(each.Value), each.Name);
}

}  // namespace
}  // namespace Brask::Automation
