/*
 * Checks the paging numbers that a helper publishes into a named collection of models for each
 * page range it is given. A test feeds it a start index, an end index and a total size; ShownOn
 * then gathers the published models and the helper's own getters into one PageShown, which is
 * compared whole. The helper remembers its page size between updates, so the order of the updates
 * within a test matters.
 */
#include "screens/events/pagination_data_provider_helper.h"

#include <gtest/gtest.h>

#include <array>

#include "foundation/binding/models/named_model_collection.h"

namespace Brask {
namespace {

// The starts and ends count entries from 1, the two indices from 0: after entries 0 to 9 of 25,
// the next page reads 11-20 and its index is 10.
struct PageShown {
    bool isFirst, isLast;
    int nextStart, nextEnd, prevStart, prevEnd;
    int32_t nextIndex, prevIndex, pageSize;
    bool operator==(const PageShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PageShown& p) {
    return out << "first " << p.isFirst << " last " << p.isLast << " next " << p.nextStart << "-" << p.nextEnd
               << " prev " << p.prevStart << "-" << p.prevEnd << " indices " << p.prevIndex << "/" << p.nextIndex
               << " size " << p.pageSize;
}

PageShown ShownOn(NamedModelCollection& board, const PaginationDataProviderHelper& helper) {
    auto number = [&](const char* key) { return board.TryGetModel<IntModel>(key)->Get(); };
    return {board.TryGetModel<BoolModel>("IsFirst")->AsBool(),
            board.TryGetModel<BoolModel>("IsLast")->AsBool(),
            number("NextPageStart"),
            number("NextPageEnd"),
            number("PrevPageStart"),
            number("PrevPageEnd"),
            helper.GetNextPageStartIndex(),
            helper.GetPrevPageStartIndex(),
            helper.GetPageSize()};
}

class Paging : public testing::Test {
protected:
    PageShown Shown() { return ShownOn(*m_board, m_helper); }

    // Declared before the helper, which is constructed with a reference to it.
    Ref<NamedModelCollection> m_board = Make<NamedModelCollection>("Board");
    PaginationDataProviderHelper m_helper{*m_board};
};

TEST_F(Paging, PublishesItsModelsInOrderAndShowsOnePageUntilTheFirstAnswer) {
    std::vector<String> names;
    for (const auto& model : m_board->GetAllModels(false)) names.push_back(model->Name());
    EXPECT_EQ(names, (std::vector<String>{"IsFirst", "IsLast", "NextPageStart", "NextPageEnd", "PrevPageStart",
                                          "PrevPageEnd"}));
    EXPECT_EQ(Shown(), (PageShown{true, true, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Paging, WalkingABoardForwardAndBackKeepsTheFullPageSize) {
    struct Step {
        int32_t start, end, size;
        PageShown shown;
    };
    // A board of 25 in pages of 10, to the short last page and back again.
    const Step steps[] = {
        {0, 9, 25, {true, false, 11, 20, -9, 0, 10, 0, 10}},     {10, 19, 25, {false, false, 21, 25, 1, 10, 20, 0, 10}},
        {20, 24, 25, {false, true, 26, 25, 11, 20, 25, 10, 10}}, {10, 19, 25, {false, false, 21, 25, 1, 10, 20, 0, 10}},
        {0, 9, 25, {true, false, 11, 20, -9, 0, 10, 0, 10}},
    };
    // One helper takes all the steps. The last page holds only 5 entries, yet its previous page is
    // 11-20 with index 10, because the size of 10 is remembered.
    for (const auto& step : steps) {
        m_helper.UpdatePaginationModels(step.start, step.end, step.size);
        EXPECT_EQ(Shown(), step.shown) << "page " << step.start << "-" << step.end;
        EXPECT_EQ(m_helper.GetPageStartIndex(), step.start);
        EXPECT_EQ(m_helper.GetSize(), step.size);
    }
}

TEST_F(Paging, TakesThePageSizeFromWhateverTheServerSends) {
    struct Case {
        const char* what;
        std::vector<std::array<int32_t, 3>> pages;
        PageShown shown;
    };
    // A page that is not the last sets a new size: 5 to 9 of 25 turns 10 into 5. The short last
    // page gives 5 here, as no size was known before it.
    const Case cases[] = {
        {"an empty board", {{0, -1, 0}}, {true, true, 1, 0, 1, 0, 0, 0, 0}},
        {"a board shorter than a page", {{0, 4, 5}}, {true, true, 6, 5, -4, 0, 5, 0, 5}},
        {"a short last page seen first", {{20, 24, 25}}, {false, true, 26, 25, 16, 20, 25, 15, 5}},
        {"smaller pages from then on", {{0, 9, 25}, {5, 9, 25}}, {false, false, 11, 15, 1, 5, 10, 0, 5}},
        {"a board that emptied", {{0, 9, 25}, {0, -1, 0}}, {true, true, 1, 0, -9, 0, 0, 0, 10}},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh helper, or the page size of the case before would carry over.
        const auto board = Make<NamedModelCollection>("Board");
        PaginationDataProviderHelper helper(*board);
        for (const auto& [start, end, size] : c.pages) helper.UpdatePaginationModels(start, end, size);
        EXPECT_EQ(ShownOn(*board, helper), c.shown) << c.what;
    }
}

TEST_F(Paging, ANonsensicalPageNeitherOverflowsNorWraps) {
    // The index after this end would be 2147483648, one more than int32_t holds. The size and the
    // shown start stop at INT32_MAX, and the index becomes -1.
    m_helper.UpdatePaginationModels(INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(m_helper.GetPageSize(), INT32_MAX);
    EXPECT_EQ(m_helper.GetNextPageStartIndex(), -1);
    EXPECT_EQ(m_helper.GetPrevPageStartIndex(), 0);
    EXPECT_EQ(m_board->TryGetModel<IntModel>("NextPageStart")->Get(), INT32_MAX);
}

}  // namespace
}  // namespace Brask
