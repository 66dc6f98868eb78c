#include "screens/events/pagination_data_provider_helper.h"

#include <algorithm>

#include "core/numbers.h"

namespace Brask {

PaginationDataProviderHelper::PaginationDataProviderHelper(UIDataProviderBase& target)
    : m_isFirstModel(target.Add<BoolModel>("IsFirst", true)),
      m_isLastModel(target.Add<BoolModel>("IsLast", true)),
      m_nextPageStartModel(target.Add<IntModel>("NextPageStart", 0)),
      m_nextPageEndModel(target.Add<IntModel>("NextPageEnd", 0)),
      m_prevPageStartModel(target.Add<IntModel>("PrevPageStart", 0)),
      m_prevPageEndModel(target.Add<IntModel>("PrevPageEnd", 0)) {}

void PaginationDataProviderHelper::UpdatePaginationModels(int32_t start, int32_t end, int32_t size) {
    // Pages come from the server, so the sums are taken wide and saturated rather than left to overflow.
    const int64_t length = int64_t(end) - start + 1;
    const bool isLast = int64_t(end) + 1 >= size;
    m_pageStartIndex = start;
    // A last page holds what is left of the board, which may be fewer entries than a page: it may keep the size
    // the earlier pages showed, but not shrink it.
    m_pageSize = ToInt(isLast && m_pageSize > 0 ? std::max<int64_t>(m_pageSize, length) : length);
    m_size = size;

    m_isFirstModel->SetValue(start == 0);
    m_isLastModel->SetValue(isLast);
    m_prevPageStartModel->SetValue(ToInt(int64_t(start) - m_pageSize + 1));
    m_prevPageEndModel->SetValue(start);
    m_nextPageStartModel->SetValue(ToInt(int64_t(end) + 2));
    m_nextPageEndModel->SetValue(ToInt(std::min<int64_t>(int64_t(end) + m_pageSize + 1, size)));
}

int32_t PaginationDataProviderHelper::GetNextPageStartIndex() const {
    return ToInt(std::min<int64_t>(m_size, int64_t(m_pageStartIndex) + m_pageSize));
}

int32_t PaginationDataProviderHelper::GetPrevPageStartIndex() const {
    return ToInt(std::max<int64_t>(0, int64_t(m_pageStartIndex) - m_pageSize));
}

}  // namespace Brask
