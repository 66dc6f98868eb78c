/*
 * Shows a long range of data through a small run of items. The active items stand for consecutive
 * data indices from m_firstItemDataIndex on. EnableDynamicScrolling sets the factory and range and
 * places a first line; after that UpdateItems removes lines that are far outside the view, fills
 * empty space and reuses what it removed. An item whose size is not known yet waits in the staging
 * area, and filling pauses until it is ready. When items are added or removed, the view is offset
 * so that what is visible stays put.
 */
#include "ui/presentation/widgets/flexible_scroll_rect.h"

#include "core/fields.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "ui/presentation/widgets/non_uniform_grid_layout_group.h"

namespace Brask {
namespace {

Ref<Engine::SceneObject> MoveUnder(const IScrollListItem& item, const Ref<Engine::SceneObject>& parent) {
    const auto rect = item.ItemRect();
    if (rect->GetSceneObject()->Parent() != parent) {
        // Keeps the local placement; the scale is then reset to 1 so that the item has its natural
        // size under the new parent.
        rect->GetSceneObject()->SetParent(parent, Engine::Keep::Local);
        rect->SetLocalScale(Vector3(1));
    }
    return rect->GetSceneObject();
}

}  // namespace

void FlexibleScrollListItem::Describe(Fields<FlexibleScrollListItem>& fields) {
    fields.Base<Component>().Add("IsSizeBasedOnLayout", &FlexibleScrollListItem::IsSizeBasedOnLayout);
}

void FlexibleScrollListItem::InitializeScrollListItem() {
    // A size that comes from layout is ready one frame later: initialized in frame 100, such an
    // item counts as ready from frame 101, others at once.
    m_initializationCompleteFrame = Engine::Time::FrameNumber() + (IsSizeBasedOnLayout ? 1 : 0);
}

bool FlexibleScrollListItem::IsScrollItemInitialized() const {
    return m_index >= 0 && GetSceneObject()->ActiveSelf() &&
           Engine::Time::FrameNumber() >= m_initializationCompleteFrame;
}

float FlexibleScrollListItem::SizeAlong(int axis) const {
    const auto rect = GetRectTransform();
    const float preferred = Engine::Layout::PreferredSize(rect, axis);
    // An item without a preferred size falls back to the size of its rectangle.
    return preferred > 0 ? preferred : rect->Size()[axis];
}

void FlexibleScrollRect::Describe(Fields<FlexibleScrollRect>& fields) {
    fields.Base<ScrollView>()
        .Add("PreloadDistance", &FlexibleScrollRect::PreloadDistance)
        .Add("ReverseDirection", &FlexibleScrollRect::ReverseDirection)
        .Add("InitialPosition", &FlexibleScrollRect::InitialPosition)
        .Add("StaggerItemPopulation", &FlexibleScrollRect::StaggerItemPopulation)
        .Add("StagingArea", &FlexibleScrollRect::StagingArea);
}

void FlexibleScrollRect::ForceItemToPreferredSize(const IScrollListItem& item) {
    item.ItemRect()->SetSizeAlong(0, item.GetItemWidth());
    item.ItemRect()->SetSizeAlong(1, item.GetItemHeight());
}

void FlexibleScrollRect::EnableDynamicScrolling(const Ref<IDynamicScrollListItemFactory>& itemFactory, int minDataIndex,
                                                int maxDataIndex, std::optional<ListPosition> initialPosition) {
    // Checked before anything is changed, so a failed call leaves the list as it was.
    if (!StagingArea) throw InvalidOperationError(fmt::format("{} has no staging area", GetSceneObject()->Path()));
    // Set before the range, because ProjectBands asks the factory for item sizes.
    m_itemFactory = itemFactory;
    SetDataRange(minDataIndex, maxDataIndex, true);
    // When scrolling was already enabled, SetDataRange has reset and refilled the list, and the
    // initial position passed in is not used.
    if (!std::exchange(m_isDynamicScrollingEnabled, true)) Repopulate(initialPosition.value_or(InitialPosition));
}

void FlexibleScrollRect::DisableDynamicScrolling() {
    // Turned off first, so that CanUpdateItems refuses to refill the list while it is being
    // emptied.
    m_isDynamicScrollingEnabled = false;
    EndRepopulation();
    ClearItems();
}

void FlexibleScrollRect::SetDataRange(int minDataIndex, int maxDataIndex, bool forceResetScroll) {
    m_minDataIndex = minDataIndex;
    m_maxDataIndex = maxDataIndex;
    ProjectBands();
    // Items survive a range change only if they all still lie in it. With items 5 to 12 shown, the
    // range 0 to 20 keeps them, while 0 to 10 clears the list.
    const bool isAnyOutside = m_firstItemDataIndex < minDataIndex || maxDataIndex < LastItemDataIndex();
    if (forceResetScroll || IsDataRangeEmpty() || isAnyOutside) {
        ClearItems();
    } else if (m_activeItems.empty() && !m_stagingItem) {
        // With no items to keep, the starting index moves to the matching end of the new range.
        m_firstItemDataIndex = InitialPosition == ListPosition::End ? maxDataIndex : minDataIndex;
    }
    if (m_isDynamicScrollingEnabled) UpdateBounds();
}

void FlexibleScrollRect::Repopulate(ListPosition initialPosition) {
    // Saved only on entry. A repeated call finds the elasticity already at 0, and saving that
    // would lose the real value.
    if (!std::exchange(m_isRepopulating, true)) m_originalElasticity = Elasticity();
    SetElasticity(0);
    StopMovement();
    ClearItems();
    // ClearItems has just set this from the InitialPosition field, so the requested position must
    // be applied after it.
    m_firstItemDataIndex = initialPosition == ListPosition::End ? m_maxDataIndex : m_minDataIndex;
    if (m_maxDataIndex <= m_minDataIndex) return;
    // On an empty list this places the line at the starting index; a space of 1 is enough to ask
    // for one line.
    AddItems(ListPosition::Beginning, 1, 0);
    Engine::Layout::RebuildNow(Content());
    AlignContentToView();
}

void FlexibleScrollRect::ClearItems() {
    // The list is emptied before the items are released, so code called during a release finds no
    // active items.
    for (const Item& item : std::exchange(m_activeItems, {})) ReleaseItem(item);
    m_firstItemDataIndex = InitialPosition == ListPosition::End ? m_maxDataIndex : m_minDataIndex;
    if (const Item staged = std::exchange(m_stagingItem, nullptr)) ReleaseItem(staged);
    if (!Content()) return;
    ResetContentPosition();
    ResetContentSize();
}

Ref<IScrollListItem> FlexibleScrollRect::RefreshItem(int dataIndex) {
    // An index that is not on show has no item to refresh, and the result is null.
    if (dataIndex < m_firstItemDataIndex || dataIndex > std::min(m_maxDataIndex, LastItemDataIndex())) return nullptr;
    // No old item is offered for reuse, since the one being replaced is still in the content.
    const Item item = StageItem(dataIndex, nullptr);
    if (!item) return nullptr;
    const Item old = std::exchange(m_activeItems[dataIndex - m_firstItemDataIndex], item);
    // Takes the old item's place among the siblings, which must be read before that item is
    // released.
    MoveUnder(*item, Content()->GetSceneObject())->SetSiblingIndex(old->ItemRect()->GetSceneObject()->SiblingIndex());
    ReleaseItem(old);
    return item;
}

bool FlexibleScrollRect::AtEnd() {
    // Normalized position 0 is the bottom, so this accepts the last hundredth of the travel.
    return LastItemDataIndex() == m_maxDataIndex && VerticalNormalizedPosition() < 0.01f;
}

bool FlexibleScrollRect::CanUpdateItems() const {
    // Aligning updates the bounds as well, and must not add or remove items while it measures.
    return m_isDynamicScrollingEnabled && !IsDataRangeEmpty() && !IsRebuilding() && !m_isAligning;
}

bool FlexibleScrollRect::UpdateItems(float emptySpaceAtTopOrLeft, float emptySpaceAtBottomOrRight) {
    // From here on the sides are those of the data, not the screen: in reverse the beginning is at
    // the bottom or right.
    float begin = emptySpaceAtTopOrLeft;
    float end = emptySpaceAtBottomOrRight;
    if (ReverseDirection) std::swap(begin, end);

    m_hasContentChanged = false;
    if (const Item staged = m_stagingItem) {
        // Nothing is added or removed until the waiting item has its size.
        if (!staged->IsScrollItemInitialized()) return false;
        if (const auto side = PlaceStagingItem()) {
            (side == ListPosition::Beginning ? begin : end) -= GetScrollItemSizeInScrollDimension(*staged);
        }
    }
    // Negative space is overhang. It is kept when the other side has room that the data cannot
    // fill, since removal would only shorten the content further.
    if (begin < 0 && (end <= 0 || LastItemDataIndex() != m_maxDataIndex)) RemoveItems(ListPosition::Beginning, -begin);
    if (end < 0 && (begin <= 0 || m_firstItemDataIndex != m_minDataIndex)) RemoveItems(ListPosition::End, -end);
    // Comes after the removals, so that AddItem can reuse those items; what is left over is
    // released next.
    Fill(begin, end);
    for (const Item& item : std::exchange(m_itemsToRecycle, {})) ReleaseItem(item);
    return m_hasContentChanged;
}

void FlexibleScrollRect::OnLateFrame() {
    // Items may have arrived since the last frame, so the content is aligned again until none is
    // waiting.
    if (m_isRepopulating) AlignContentToView();
    ScrollView::OnLateFrame();
    if (!m_stagingItem) EndRepopulation();
}

void FlexibleScrollRect::OnDestroy() {
    // Keeps the base class from triggering item updates while it shuts down.
    m_isDynamicScrollingEnabled = false;
    m_activeItems.clear();
    m_stagingItem = nullptr;
    ScrollView::OnDestroy();
}

void FlexibleScrollRect::ProjectBands() {
    m_bands.clear();
    const auto grid = Content() ? Content()->GetComponent<NonUniformGridLayoutGroup>() : nullptr;
    // Without bands, lines are taken to hold m_numFixedDimensionItems items each.
    if (!grid || m_minDataIndex >= m_maxDataIndex || !m_itemFactory) return;
    std::vector<Ref<Engine::RectTransform>> templates;
    for (int i = m_minDataIndex; i <= m_maxDataIndex; ++i) templates.push_back(m_itemFactory->GetItemSize(i));

    int index = m_minDataIndex;
    int bandStart = 0;
    for (const auto& cell : grid->GetProjectedLayoutForList(templates).Cells) {
        // A cell that starts at or beyond the end of the band opens a new one. Cells with start
        // and size (0, 2), (0, 1), (1, 1), (2, 1) give a band of three items and 2 lines, then a
        // band of one item and 1 line. Cells must come in data order.
        if (m_bands.empty() || cell.PosSecondary >= bandStart + m_bands.back().Lines) {
            m_bands.push_back({index, index, 0});
            bandStart = cell.PosSecondary;
        }
        Band& band = m_bands.back();
        band.LastIndex = index++;
        band.Lines = std::max(band.Lines, cell.PosSecondary + cell.SizeSecondary - bandStart);
    }
}

const FlexibleScrollRect::Band& FlexibleScrollRect::BandOf(int dataIndex) const {
    // Finds the first band that ends at or after the index. Capping the index at the range's end
    // keeps the search from running off the list; there must be at least one band.
    return *std::ranges::lower_bound(m_bands, std::min(dataIndex, m_maxDataIndex), {}, &Band::LastIndex);
}

/// What growth on a side is multiplied by to get the view offset that keeps the items in view where they are.
float FlexibleScrollRect::OffsetModifier(ListPosition side) const {
    const bool isTopOrLeft = (side == ListPosition::Beginning) != ReverseDirection;
    // With the pivot at the top, growth at the top pushes the items down by its full extent, so
    // the factor is 1, and growth at the bottom moves nothing, so it is 0. A centred pivot gives
    // 0.5 and -0.5.
    return GetScrollDimensionPivot() - (isTopOrLeft ? 0 : 1);
}

void FlexibleScrollRect::EndRepopulation() {
    // Called every late frame, so it acts only if a repopulation was under way.
    if (std::exchange(m_isRepopulating, false)) SetElasticity(m_originalElasticity);
}

void FlexibleScrollRect::AlignContentToView() {
    m_isAligning = true;
    UpdateBounds();
    m_isAligning = false;
    // With no movement of its own to add, the offset is just what brings the content back within
    // the view.
    ShiftContent(CalculateOffset(Vector2(0)));
}

/// The bottom or right comes first.
void FlexibleScrollRect::Fill(float beginSpace, float endSpace) {
    // Data grows towards the bottom or right unless reversed, which makes that side the end, or in
    // reverse the beginning.
    const float firstSpace = ReverseDirection ? beginSpace : endSpace;
    const float secondSpace = ReverseDirection ? endSpace : beginSpace;
    const size_t countBefore = m_activeItems.size();
    const float spaceLeft =
        firstSpace - AddItems(ReverseDirection ? ListPosition::Beginning : ListPosition::End, firstSpace, 0);
    // The second side waits while an item is being measured, or when staggering and this update
    // has already added something.
    if (m_stagingItem || secondSpace <= 0 || (StaggerItemPopulation && m_activeItems.size() > countBefore)) return;

    // Where the data ran out inside the view, the other side fills that part too, without the view following.
    const float exclusion = m_isRepopulating ? std::max(spaceLeft - PreloadDistance, 0.0f) : 0;
    // The margin is not part of the view, so it is taken off. With 300 left over, a margin of 100
    // and 100 wanted here, 300 is requested and the first 200 of it does not move the view.
    AddItems(ReverseDirection ? ListPosition::End : ListPosition::Beginning, secondSpace + exclusion, exclusion);
}

/// Returns the extent that was added.
float FlexibleScrollRect::AddItems(ListPosition side, float emptySpace, float offsetExclusion) {
    const float added = side == ListPosition::Beginning ? AddItemsAtBeginning(emptySpace) : AddItemsAtEnd(emptySpace);
    // Only growth beyond the exclusion is compensated: 250 added with 200 excluded offsets the
    // view for 50.
    if (added > offsetExclusion) OffsetView((added - offsetExclusion) * OffsetModifier(side));
    return added;
}

float FlexibleScrollRect::AddItemsAtBeginning(float emptySpace) {
    float added = 0;
    while (added < emptySpace) {
        const int first = m_firstItemDataIndex;
        const bool isSeed = m_activeItems.empty();
        // Whole lines are added. With 3 items to a line and the first at 7, the next line is 4 to
        // 6; an empty list instead starts with the line that begins at the first index.
        int low = isSeed ? first : std::max(m_minDataIndex, first - m_numFixedDimensionItems);
        int high = isSeed ? std::min(first + m_numFixedDimensionItems - 1, m_maxDataIndex) : first - 1;
        if (high < low) break;
        int lines = 1;
        if (!m_bands.empty()) {
            const Band& band = BandOf(isSeed ? first : high);
            // A band is added as a whole, because its items share lines that cannot be measured
            // separately.
            low = band.FirstIndex;
            if (isSeed) high = band.LastIndex;
            lines = band.Lines;
        }
        Item item;
        // Runs downwards, since each item is put in front of the previous one.
        for (int index = high; index >= low; --index) {
            item = AddItem(index, ListPosition::Beginning);
            // The factory had no item, or the item now waits in the staging area; an unfinished
            // line is not counted.
            if (!item) return added;
        }
        added += GetScrollItemSizeInScrollDimension(*item) * static_cast<float>(lines);
        if (StaggerItemPopulation && AreItemSizesDynamic()) break;
    }
    return added;
}

float FlexibleScrollRect::AddItemsAtEnd(float emptySpace) {
    float added = 0;
    while (added < emptySpace && LastItemDataIndex() < m_maxDataIndex) {
        const int index = LastItemDataIndex() + 1;
        const Item item = AddItem(index, ListPosition::End);
        if (!item) break;
        if (!m_bands.empty()) {
            const Band& band = BandOf(index);
            // The extent counts once the band is complete, as its items lie side by side.
            if (index == band.LastIndex) added += GetScrollItemSizeInScrollDimension(*item) * band.Lines;
        } else if (CountOf(m_activeItems) % m_numFixedDimensionItems == 0) {
            added += GetScrollItemSizeInScrollDimension(*item);
            if (StaggerItemPopulation) break;
        }
    }
    return added;
}

void FlexibleScrollRect::RemoveItems(ListPosition side, float overage) {
    float removed = 0;
    while (!m_activeItems.empty()) {
        const Run run = OutermostRun(side);
        const Item& outermost = side == ListPosition::Beginning ? m_activeItems.front() : m_activeItems.back();
        const float extent = GetScrollItemSizeInScrollDimension(*outermost) * static_cast<float>(run.Lines);
        // A line goes only if it lies wholly within the overhang. With 250 over and lines of 100,
        // two go and 50 stays over.
        if (overage <= removed + extent) break;
        // A run can be longer than what is active, so the count is capped.
        for (int i = std::min(run.Count, CountOf(m_activeItems)); i > 0; --i) {
            if (side == ListPosition::Beginning) {
                m_itemsToRecycle.push_back(m_activeItems.front());
                m_activeItems.pop_front();
                ++m_firstItemDataIndex;
            } else {
                m_itemsToRecycle.push_back(m_activeItems.back());
                m_activeItems.pop_back();
            }
        }
        removed += extent;
        m_hasContentChanged = true;
    }
    // The reverse of the offset for growth, which keeps the remaining items in place.
    if (removed > 0) OffsetView(-removed * OffsetModifier(side));
}

FlexibleScrollRect::Run FlexibleScrollRect::OutermostRun(ListPosition side) const {
    if (m_bands.empty()) {
        const int perLine = m_numFixedDimensionItems;
        // The last line may be partly filled: 7 items at 3 to a line leave 1 in it, while 6 leave
        // 3.
        return {side == ListPosition::Beginning ? perLine : (CountOf(m_activeItems) - 1) % perLine + 1};
    }
    const int index = side == ListPosition::Beginning ? m_firstItemDataIndex : LastItemDataIndex();
    const Band& band = BandOf(index);
    // Counts from the outermost item to the far edge of its band. For a band of 3 to 8 and index
    // 5, that is 4 items at the beginning, or 3 at the end.
    return {(side == ListPosition::Beginning ? band.LastIndex - index : index - band.FirstIndex) + 1, band.Lines};
}

FlexibleScrollRect::Item FlexibleScrollRect::AddItem(int dataIndex, ListPosition side) {
    const Item offered = m_itemsToRecycle.empty() ? nullptr : m_itemsToRecycle.back();
    const Item item = StageItem(dataIndex, offered);
    if (!item) return nullptr;
    // The factory may return a different item, so the offered one leaves the pool only when it was
    // taken.
    if (item == offered) m_itemsToRecycle.pop_back();
    if (AreItemSizesDynamic() && !item->IsScrollItemInitialized()) {
        // Handing back null makes the callers stop adding; UpdateItems places the item once it is
        // ready.
        m_stagingItem = item;
        return nullptr;
    }
    PlaceItemInContent(item, side);
    return item;
}

FlexibleScrollRect::Item FlexibleScrollRect::StageItem(int dataIndex, const Item& oldItem) {
    const Item item = m_itemFactory->GetScrollListItem(dataIndex, oldItem);
    if (!item) return nullptr;
    // Moved before it is initialized, so that its layout is worked out away from the visible
    // content.
    MoveUnder(*item, StagingArea);
    m_itemFactory->InitializeScrollListItem(dataIndex, item);
    return item;
}

void FlexibleScrollRect::PlaceItemInContent(const Item& item, ListPosition side) {
    const auto object = MoveUnder(*item, Content()->GetSceneObject());
    if (side == ListPosition::Beginning) {
        m_activeItems.push_front(item);
        // Adding in front moves the start of the run; adding at the end leaves it alone.
        m_firstItemDataIndex = item->Index();
    } else {
        m_activeItems.push_back(item);
    }
    // Sibling order follows the screen, so in reverse the first data item goes to the far end of
    // the siblings.
    object->SetSiblingIndex((side == ListPosition::Beginning) != ReverseDirection ? 0 : -1);
    m_hasContentChanged = true;
    OnItemPlaced.Raise(item, *this);
}

/// An item that the range has left behind meanwhile is released instead.
std::optional<ListPosition> FlexibleScrollRect::PlaceStagingItem() {
    // Emptied first, so that another item can be staged in the same update.
    const Item item = std::exchange(m_stagingItem, nullptr);
    const int index = item->Index();
    const ListPosition side = index == LastItemDataIndex() + 1 ? ListPosition::End : ListPosition::Beginning;
    // The item must still adjoin the run. With 4 to 9 active, 10 goes to the end and 3 to the
    // beginning, while 12 is released.
    if (index < m_minDataIndex || index > m_maxDataIndex ||
        (side == ListPosition::Beginning && index + 1 != m_firstItemDataIndex)) {
        ReleaseItem(item);
        return std::nullopt;
    }
    const float extent = GetScrollItemSizeInScrollDimension(*item);
    PlaceItemInContent(item, side);
    OffsetView(extent * OffsetModifier(side));
    return side;
}

void FlexibleScrollRect::ReleaseItem(const Item& item) {
    item->Cleanup();
    // The factory may already be gone, in which case the item is only cleaned up.
    if (const auto factory = m_itemFactory.Lock()) factory->ReleaseScrollListItem(item);
}

void FlexibleScrollRectAutoScroller::Describe(Fields<FlexibleScrollRectAutoScroller>& fields) {
    fields.Base<Component>().Add("ScrollVelocity", &FlexibleScrollRectAutoScroller::ScrollVelocity);
}

void FlexibleScrollRectAutoScroller::OnWake() {
    m_scrollRect = GetComponent<FlexibleScrollRect>();
    // The velocity is set anew each frame, so an elastic view would keep being pushed past its
    // end; a clamped one stops there.
    if (m_scrollRect->GetMovementType() == Engine::MovementType::Elastic) {
        m_scrollRect->SetMovementType(Engine::MovementType::Clamped);
    }
}

void FlexibleScrollRectAutoScroller::OnFrame() {
    // The two flags count as 1 or 0, so an axis that the view does not scroll gets no velocity.
    if (m_scrollRect)
        m_scrollRect->SetVelocity(ScrollVelocity * Vector2(m_scrollRect->Horizontal(), m_scrollRect->Vertical()));
}

}  // namespace Brask
