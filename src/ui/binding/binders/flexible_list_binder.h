#pragma once

#include "ui/binding/binders/list_binder_utils.h"
#include "ui/binding/binders/smart_binder.h"
#include "ui/presentation/widgets/flexible_scroll_rect.h"

namespace Brask {

/// An item of a `FlexibleListBinder`: the container under whose key its binders find their model.
class BoundFlexibleScrollListItem final : public FlexibleScrollListItem, public IBindingContainer {
public:
    Ref<IBindingContainerImplementation> GetBindingContainerImplementation() override;

    WeakRef<ComponentObjectPool<BoundFlexibleScrollListItem>> SourcePool;
    /// What it was fetched for.
    String TemplateKey;

private:
    void OnDestroy() override;

    Ref<BindingContainerImpl> m_bindingContainerImpl;
};

/// Shows a collection in the `FlexibleScrollRect` on its object, between fixed leading and trailing entries. The
/// display indices of all of these count on from the collection's first data index.
class FlexibleListBinder final : public BraskBinderBase<IIndexedModelCollection>, public IDynamicScrollListItemFactory {
public:
    using ListItem = BoundFlexibleScrollListItem;

    static void Describe(Fields<FlexibleListBinder>& fields);

    bool IsPreparingForDisplay() const override;
    bool Bind() override;
    void Unbind() override;

    // These need a bound collection.
    int TotalCount() const;
    int FirstItemIndex() const;
    int LastItemIndex() const;

    Ref<IScrollListItem> GetScrollListItem(int index, const Ref<IScrollListItem>& oldItem) override;
    void InitializeScrollListItem(int index, const Ref<IScrollListItem>& item) override;
    void ReleaseScrollListItem(const Ref<IScrollListItem>& item) override;
    Ref<Engine::RectTransform> GetItemSize(int index) override;

    Ref<ListItem> TemplateItem;
    std::vector<TemplateMapEntry<ListItem>> TemplateMap;
    int InitialPoolSize = 10;
    int PoolGrowthIncrement = 2;
    Ref<Engine::SceneObject> PooledItemContainer;
    /// Above 0, only the first so many are shown; below 0, only the last.
    int RestrictElements = 0;
    /// While scrolled to the end, the view follows new items.
    bool ChatStyleAutoScroll = false;
    /// Tells the collection which range is shown.
    bool SendRangeActions = false;
    bool DontDelayPanel = false;
    /// The template keys of the fixed entries.
    std::vector<String> BeginningEntries;
    std::vector<String> AdditionalEntries;
    /// Shown while the bound collection and the fixed entries leave the list with nothing to show, so that an empty
    /// list says so; hidden otherwise, and while unbound.
    Ref<Engine::SceneObject> EmptyObject;

protected:
    void PropertyChanged(std::string_view propertyName) override;
    void OnWake() override;
    void OnDestroy() override;

private:
    void OnFrame() override;
    void Populate();
    void Clear();
    void RefreshActiveItems();
    void ShowWhetherEmpty();
    /// The position in the collection, which for a fixed entry lies outside it.
    int PositionOf(int index) const;
    bool IsInRange(int index) const;
    String GetTemplateKeyForItemAt(int index) const;
    void OnItemPlaced(const Ref<IScrollListItem>& item, FlexibleScrollRect& scrollRect);
    void SendRangeAction(std::string_view actionName, Values range = {});

    Ref<FlexibleScrollRect> m_scrollRect;
    Ref<UiItemPooler<ListItem>> m_itemPooler;
    std::vector<Ref<ListItem>> m_activeItems;
    std::optional<std::pair<int, int>> m_reportedRange;
    bool m_shouldScrollToLastItem = false;
    int m_previousLastItem = 0;
};

}  // namespace Brask
