/*
 * Feeds a FlexibleScrollRect with pooled items for a bound collection and its fixed entries. The
 * scroll rect asks for an item by display index, has it initialized once it is to be used, and
 * hands it back on release; binding is on only between the last two. Changes to the collection
 * refresh the active items and then pass on a new data range. Most index arithmetic starts from
 * the collection's first data index, which need not be 0.
 */
#include "ui/binding/binders/flexible_list_binder.h"

#include "engine/scene/scene_object.h"

namespace Brask {

using namespace RelativeListBinderUtils;

Ref<IBindingContainerImplementation> BoundFlexibleScrollListItem::GetBindingContainerImplementation() {
    if (!m_bindingContainerImpl) m_bindingContainerImpl = Make<BindingContainerImpl>(GetSceneObject(), false);
    return m_bindingContainerImpl;
}

void BoundFlexibleScrollListItem::OnDestroy() {
    if (m_bindingContainerImpl) m_bindingContainerImpl->Teardown();
}

void FlexibleListBinder::Describe(Fields<FlexibleListBinder>& fields) {
    using Self = FlexibleListBinder;
    fields.Base<SmartBinderBase>()
        .Add("TemplateItem", &Self::TemplateItem)
        .Add("TemplateMap", &Self::TemplateMap)
        .Add("InitialPoolSize", &Self::InitialPoolSize)
        .Add("PoolGrowthIncrement", &Self::PoolGrowthIncrement)
        .Add("PooledItemContainer", &Self::PooledItemContainer)
        .Add("RestrictElements", &Self::RestrictElements)
        .Add("ChatStyleAutoScroll", &Self::ChatStyleAutoScroll)
        .Add("SendRangeActions", &Self::SendRangeActions)
        .Add("DontDelayPanel", &Self::DontDelayPanel)
        .Add("BeginningEntries", &Self::BeginningEntries)
        .Add("AdditionalEntries", &Self::AdditionalEntries)
        .Add("EmptyObject", &Self::EmptyObject);
}

bool FlexibleListBinder::IsPreparingForDisplay() const {
    return !DontDelayPanel && m_scrollRect && m_scrollRect->IsRepopulating();
}

bool FlexibleListBinder::Bind() {
    // Populate checks for itself whether the binder is bound, so it may run whatever the base
    // returns.
    const bool result = BraskBinderBase<IIndexedModelCollection>::Bind();
    Populate();
    ShowWhetherEmpty();
    return result;
}

void FlexibleListBinder::Unbind() {
    // This comes before the base unbinds, since Clear sends ClearRange only while IsBound is true.
    Clear();
    SmartBinderBase::Unbind();
    ShowWhetherEmpty();
}

int FlexibleListBinder::TotalCount() const {
    return DataContext()->Count() + CountOf(BeginningEntries) + CountOf(AdditionalEntries);
}

int FlexibleListBinder::FirstItemIndex() const {
    // With 8 entries in all and RestrictElements at -3, 5 are skipped; from data index 100 the
    // list then runs from 105 to 107. A limit larger than the list skips none.
    const int skipped = RestrictElements < 0 ? std::max(TotalCount() + RestrictElements, 0) : 0;
    return DataContext()->FirstItemDataIndex() + skipped;
}

int FlexibleListBinder::LastItemIndex() const {
    // With the same 8 entries and RestrictElements at 3, the last index is 100 + 3 - 1 = 102.
    const int count = RestrictElements > 0 ? std::min(TotalCount(), RestrictElements) : TotalCount();
    return DataContext()->FirstItemDataIndex() + count - 1;
}

Ref<IScrollListItem> FlexibleListBinder::GetScrollListItem(int index, const Ref<IScrollListItem>& /*oldItem*/) {
    const String templateKey = GetTemplateKeyForItemAt(index);
    const auto pool = m_itemPooler->TryGetPoolForKey(templateKey);
    if (!pool) return nullptr;
    const auto item = pool->Fetch();
    item->SourcePool = pool;
    item->TemplateKey = templateKey;
    item->SetIndex(index);

    const int position = PositionOf(index);
    const bool followsCollection = position >= 0 && position <= DataContext()->Count();
    const auto container = item->GetBindingContainerImplementation();
    // A pooled item may still carry the key of its former use. Binding stays off while the key
    // changes, until InitializeScrollListItem turns it on.
    container->SetIsBindingEnabled(false);
    // Display indices count the leading entries but the collection's own do not. With two of them,
    // display index 103 has the key of data index 101.
    container->SetRelativeKeyPrefix(KeyOfItem(DataKey, followsCollection ? index - CountOf(BeginningEntries) : index));
    return item;
}

void FlexibleListBinder::InitializeScrollListItem(int index, const Ref<IScrollListItem>& item) {
    const auto bound = item.As<ListItem>();
    if (!bound) return;
    bound->InitializeScrollListItem();
    if (IsBound() && IsInRange(index)) bound->GetBindingContainerImplementation()->SetIsBindingEnabled(true);
    m_activeItems.push_back(bound);
}

void FlexibleListBinder::ReleaseScrollListItem(const Ref<IScrollListItem>& item) {
    const auto bound = item.As<ListItem>();
    if (!bound) return;
    // Binding stops before the item returns to the pool, so that an idle item does not follow a
    // model.
    bound->GetBindingContainerImplementation()->SetIsBindingEnabled(false);
    RemoveFirst(m_activeItems, bound);
    bound->SourcePool->Release(bound);
}

Ref<Engine::RectTransform> FlexibleListBinder::GetItemSize(int index) {
    const auto pool = m_itemPooler->TryGetPoolForKey(GetTemplateKeyForItemAt(index));
    return pool ? pool->Peek()->ItemRect() : nullptr;
}

void FlexibleListBinder::PropertyChanged(std::string_view /*propertyName*/) {
    // Forgetting the reported range makes OnFrame send it again even if the same indices are still
    // shown.
    m_reportedRange.reset();
    ShowWhetherEmpty();
    if (TotalCount() == 0) return m_scrollRect->DisableDynamicScrolling();
    if (!m_scrollRect->IsDynamicScrollingEnabled()) return Populate();

    RefreshActiveItems();
    if (ChatStyleAutoScroll && m_scrollRect->AtEnd() && m_scrollRect->LastItemDataIndex() < LastItemIndex()) {
        // Both values are taken before SetDataRange extends the list, because OnItemPlaced treats
        // the items above the old last index as the new ones.
        m_shouldScrollToLastItem = true;
        m_previousLastItem = m_scrollRect->LastItemDataIndex();
    }
    m_scrollRect->SetDataRange(FirstItemIndex(), LastItemIndex(), false);
}

void FlexibleListBinder::OnWake() {
    SmartBinderBase::OnWake();
    // The pooler is built on this container, so it has to be prepared first.
    PooledItemContainer = PreparePoolContainer(*this, PooledItemContainer);
    m_itemPooler = CreatePooler(PooledItemContainer, TemplateItem, TemplateMap, InitialPoolSize, PoolGrowthIncrement);
    m_scrollRect = GetComponent<FlexibleScrollRect>();
    m_scrollRect->OnItemPlaced.Add(Brask::Bind(this, &FlexibleListBinder::OnItemPlaced));
    ShowWhetherEmpty();
}

void FlexibleListBinder::OnDestroy() {
    SmartBinderBase::OnDestroy();
    // The references to active items are dropped before their pooler is disposed of.
    m_activeItems.clear();
    if (m_itemPooler) m_itemPooler->Dispose();
}

void FlexibleListBinder::OnFrame() {
    if (!SendRangeActions || !IsBound() || !m_scrollRect->IsDynamicScrollingEnabled()) return;
    const std::pair range(m_scrollRect->FirstItemDataIndex(), m_scrollRect->LastItemDataIndex());
    // The exchange stores the new range and returns the old one, so an unchanged range is sent
    // only once. After a reset the old value is empty and equals no range.
    if (std::exchange(m_reportedRange, range) == range) return;
    if (range.second < range.first) {
        SendRangeAction("ClearRange");
    } else {
        SendRangeAction("SetRange", {range.first, range.second});
    }
}

void FlexibleListBinder::Populate() {
    // IsBound must be tested first, as TotalCount reads the data context.
    if (IsBound() && TotalCount() > 0) {
        m_reportedRange.reset();
        m_scrollRect->EnableDynamicScrolling(this, FirstItemIndex(), LastItemIndex());
    } else if (m_scrollRect && m_scrollRect->IsDynamicScrollingEnabled()) {
        Clear();
    }
}

void FlexibleListBinder::Clear() {
    if (SendRangeActions && IsBound()) SendRangeAction("ClearRange");
    m_shouldScrollToLastItem = false;
    if (m_scrollRect) m_scrollRect->DisableDynamicScrolling();
}

void FlexibleListBinder::ShowWhetherEmpty() {
    if (EmptyObject) EmptyObject->SetActive(IsBound() && DataContext() && TotalCount() == 0);
}

void FlexibleListBinder::RefreshActiveItems() {
    const int firstNew = DataContext()->FirstNewIndex();
    // Walks a copy, so that a refresh which releases or adds items cannot disturb the loop.
    for (const auto& item : std::vector(m_activeItems.rbegin(), m_activeItems.rend())) {
        const int index = item->Index();
        // Items before the first new position are left alone. Leading entries have negative
        // positions and count as 0, so with a first new position of 3 they are skipped along with
        // positions 0 to 2.
        if (!IsInRange(index) || std::max(PositionOf(index), 0) < firstNew) continue;
        const bool isSameTemplate = GetTemplateKeyForItemAt(index) == item->TemplateKey;
        // An item whose template still fits is only rebound. If the template has changed, the
        // scroll rect is asked to refresh the item, and rebinding is the fallback when it
        // declines.
        if (isSameTemplate || !m_scrollRect->RefreshItem(index)) {
            item->GetBindingContainerImplementation()->RequestRebind();
        }
    }
}

int FlexibleListBinder::PositionOf(int index) const {
    // With first data index 100 and two leading entries, index 100 gives -2 and index 102 gives 0,
    // the first collection item.
    return index - DataContext()->FirstItemDataIndex() - CountOf(BeginningEntries);
}

bool FlexibleListBinder::IsInRange(int index) const {
    // Measured against the whole list, without regard to RestrictElements.
    const int offset = index - DataContext()->FirstItemDataIndex();
    return offset >= 0 && offset < TotalCount();
}

String FlexibleListBinder::GetTemplateKeyForItemAt(int index) const {
    if (!IsInRange(index)) return "";
    const auto collection = DataContext();
    const int position = PositionOf(index);
    // Position -2 with two leading entries picks entry 0. At the other end, position 5 in a
    // collection of 5 picks trailing entry 0.
    if (position < 0) return BeginningEntries[position + CountOf(BeginningEntries)];
    if (position >= collection->Count()) return AdditionalEntries[position - collection->Count()];
    return GetItemKey(collection->Item(position));
}

void FlexibleListBinder::OnItemPlaced(const Ref<IScrollListItem>& item, FlexibleScrollRect& scrollRect) {
    if (!m_shouldScrollToLastItem) return;
    // Each new item moves the view by its own size, and following ends once the last one is
    // placed.
    if (item->Index() > m_previousLastItem) scrollRect.OffsetView(scrollRect.GetScrollItemSizeInScrollDimension(*item));
    if (item->Index() == LastItemIndex()) m_shouldScrollToLastItem = false;
}

void FlexibleListBinder::SendRangeAction(std::string_view actionName, Values range) {
    // The instance id goes last: SetRange carries first, last and id, while ClearRange carries the
    // id alone.
    range.emplace_back(InstanceId());
    if (const auto provider = DataProvider.Lock()) provider->HandleDataAction(DataKey.GetFullKey(), actionName, range);
}

}  // namespace Brask
