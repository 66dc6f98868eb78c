#pragma once

#include <deque>

#include "core/containers.h"
#include "engine/canvas/scroll_view.h"

namespace Brask {

/// The game's scroll view.
class StoneleafScrollRect : public Engine::ScrollView {};

/// The view of one data index in a `FlexibleScrollRect`.
class IScrollListItem : public virtual Object {
public:
    /// It has its final size and may be placed.
    virtual bool IsScrollItemInitialized() const = 0;
    virtual float GetItemHeight() const = 0;
    virtual float GetItemWidth() const = 0;
    /// The data index that it shows; -1 while it is free.
    virtual int Index() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual Ref<Engine::RectTransform> ItemRect() const = 0;
    virtual void Cleanup() = 0;
};

/// Owns the items of a `FlexibleScrollRect`, which holds one from `GetScrollListItem` to `ReleaseScrollListItem`.
class IDynamicScrollListItemFactory : public virtual Object {
public:
    /// An item with that index. It may be `oldItem`, which the list has just removed, or null, which ends the filling.
    virtual Ref<IScrollListItem> GetScrollListItem(int index, const Ref<IScrollListItem>& oldItem) = 0;
    /// The item is in the staging area now.
    virtual void InitializeScrollListItem(int index, const Ref<IScrollListItem>& item) = 0;
    virtual void ReleaseScrollListItem(const Ref<IScrollListItem>& item) = 0;
    /// The template's rectangle, for a non-uniform grid.
    virtual Ref<Engine::RectTransform> GetItemSize(int index) = 0;
};

/// An item of its preferred size, or, where it prefers none, of its rectangle's.
class FlexibleScrollListItem : public Engine::UIComponent, public IScrollListItem {
public:
    static void Describe(Fields<FlexibleScrollListItem>& fields);

    void InitializeScrollListItem();
    bool IsScrollItemInitialized() const override;
    float GetItemHeight() const override { return SizeAlong(1); }
    float GetItemWidth() const override { return SizeAlong(0); }
    int Index() const override { return m_index; }
    void SetIndex(int index) override { m_index = index; }
    Ref<Engine::RectTransform> ItemRect() const override { return GetRectTransform(); }
    void Cleanup() override { m_index = -1; }

    /// Its size comes out of a layout pass, so it waits a frame in the staging area.
    bool IsSizeBasedOnLayout = false;

private:
    float SizeAlong(int axis) const;

    int m_index = -1;
    int m_initializationCompleteFrame = INT32_MIN;
};

BRASK_ENUM(ListPosition, Beginning, End);

/// A list of any length of which only the items in and near the view exist. Its content needs a layout group and a
/// size fitter.
///
/// The beginning is where the lowest index lies. A line is the items that share a position along the scroll axis.
class FlexibleScrollRect : public StoneleafScrollRect {
public:
    static void Describe(Fields<FlexibleScrollRect>& fields);
    static void ForceItemToPreferredSize(const IScrollListItem& item);

    /// Both ends of a range are inclusive. A list that is already live is only reset.
    void EnableDynamicScrolling(const Ref<IDynamicScrollListItemFactory>& itemFactory, int minDataIndex,
                                int maxDataIndex, std::optional<ListPosition> initialPosition = {});
    void DisableDynamicScrolling();
    /// Placed items keep their views, unless one of them falls outside: then the list is reset.
    void SetDataRange(int minDataIndex, int maxDataIndex, bool forceResetScroll);
    void Repopulate(ListPosition initialPosition);
    void ClearItems();
    /// Gives a placed index a new view, and returns that; null for any other index.
    Ref<IScrollListItem> RefreshItem(int dataIndex);
    /// The last index is placed, and the view is at the bottom.
    bool AtEnd();

    int FirstItemDataIndex() const { return m_firstItemDataIndex; }
    int LastItemDataIndex() const { return m_firstItemDataIndex + CountOf(m_activeItems) - 1; }
    bool IsDataRangeEmpty() const { return m_maxDataIndex < m_minDataIndex; }
    bool IsDynamicScrollingEnabled() const { return m_isDynamicScrollingEnabled; }
    bool IsRepopulating() const { return m_isRepopulating; }

    /// Moves the view towards the bottom or right, without a drag or the inertia noticing.
    virtual void OffsetView(float offsetAmount) = 0;
    /// Spacing included.
    virtual float GetScrollItemSizeInScrollDimension(const IScrollListItem& item) const = 0;

    /// How far beyond each edge of the view the list is filled.
    float PreloadDistance = 500;
    /// The data runs from the bottom or right.
    bool ReverseDirection = false;
    ListPosition InitialPosition = ListPosition::Beginning;
    /// Spreads the making of items over frames.
    bool StaggerItemPopulation = false;
    /// An active but unseen object under which a new item is laid out. Required.
    Ref<Engine::SceneObject> StagingArea;
    Event<const Ref<IScrollListItem>&, FlexibleScrollRect&> OnItemPlaced;

protected:
    virtual void ResetContentPosition() = 0;
    virtual void ResetContentSize() = 0;
    virtual bool AreItemSizesDynamic() const = 0;
    /// The content's pivot along the scroll axis: 1 at the top or left.
    virtual float GetScrollDimensionPivot() const = 0;

    /// Whether a refresh of the bounds may add and remove items.
    bool CanUpdateItems() const;
    /// Fills positive space and trims negative space. Tells whether the content changed.
    bool UpdateItems(float emptySpaceAtTopOrLeft, float emptySpaceAtBottomOrRight);
    void OnLateFrame() override;
    void OnDestroy() override;

    int m_numFixedDimensionItems = 1;

private:
    using Item = Ref<IScrollListItem>;

    /// The lines of a non-uniform grid that tall items tie together, and that so come and go as one.
    struct Band {
        int FirstIndex;
        int LastIndex;
        int Lines;
    };

    /// The indices that are added or removed in one step.
    struct Run {
        int Count;
        int Lines = 1;
    };

    void ProjectBands();
    const Band& BandOf(int dataIndex) const;
    float OffsetModifier(ListPosition side) const;
    void EndRepopulation();
    void AlignContentToView();

    void Fill(float beginSpace, float endSpace);
    float AddItems(ListPosition side, float emptySpace, float offsetExclusion);
    float AddItemsAtBeginning(float emptySpace);
    float AddItemsAtEnd(float emptySpace);
    void RemoveItems(ListPosition side, float overage);
    Run OutermostRun(ListPosition side) const;
    /// The item if it was placed; null if it was staged, or there is none.
    Item AddItem(int dataIndex, ListPosition side);
    Item StageItem(int dataIndex, const Item& oldItem);
    void PlaceItemInContent(const Item& item, ListPosition side);
    std::optional<ListPosition> PlaceStagingItem();
    void ReleaseItem(const Item& item);

    WeakRef<IDynamicScrollListItemFactory> m_itemFactory;
    std::deque<Item> m_activeItems;
    std::vector<Item> m_itemsToRecycle;
    Item m_stagingItem;
    std::vector<Band> m_bands;
    int m_firstItemDataIndex = 0;
    int m_minDataIndex = 0;
    int m_maxDataIndex = 0;
    bool m_isDynamicScrollingEnabled = false;
    bool m_isRepopulating = false;
    bool m_isAligning = false;
    bool m_hasContentChanged = false;
    float m_originalElasticity = 0;
};

/// Scrolls the list on its object at a steady speed.
class FlexibleScrollRectAutoScroller final : public Engine::Component {
public:
    static void Describe(Fields<FlexibleScrollRectAutoScroller>& fields);

    Vector2 ScrollVelocity{0};

private:
    void OnWake() override;
    void OnFrame() override;

    Ref<FlexibleScrollRect> m_scrollRect;
};

}  // namespace Brask
