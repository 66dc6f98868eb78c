#pragma once

#include <cstdint>

#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/ui_data_provider.h"

namespace Brask {

/// The paging controls of a board that the server sends one page at a time. Each page answer says where its slice
/// starts and ends (both counted from 0, the end inclusive) and how long the whole board is; this turns them into the
/// first/last flags and the 1-based entry ranges of the neighbouring pages that a screen shows, and says where the
/// previous and next pages start.
///
/// The server decides how many entries a page holds, so the page size is learned from the answers. A short last page
/// does not shrink it: going back from entries 20-24 of 25 asks for 10-19, as the player came.
class PaginationDataProviderHelper {
public:
    /// Adds "IsFirst", "IsLast", "NextPageStart", "NextPageEnd", "PrevPageStart" and "PrevPageEnd" to the target.
    explicit PaginationDataProviderHelper(UIDataProviderBase& target);

    /// With a page answer's `StartIndex`, `EndIndex` and `LeaderboardSize`.
    void UpdatePaginationModels(int32_t start, int32_t end, int32_t size);

    int32_t GetNextPageStartIndex() const;
    int32_t GetPrevPageStartIndex() const;
    int32_t GetPageStartIndex() const { return m_pageStartIndex; }
    int32_t GetPageSize() const { return m_pageSize; }
    int32_t GetSize() const { return m_size; }

private:
    Ref<BoolModel> m_isFirstModel;
    Ref<BoolModel> m_isLastModel;
    Ref<IntModel> m_nextPageStartModel;
    Ref<IntModel> m_nextPageEndModel;
    Ref<IntModel> m_prevPageStartModel;
    Ref<IntModel> m_prevPageEndModel;
    int32_t m_pageStartIndex = 0;
    int32_t m_pageSize = 0;
    int32_t m_size = 0;
};

}  // namespace Brask
