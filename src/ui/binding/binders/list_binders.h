#pragma once

#include "ui/binding/binders/list_binder_utils.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

/// Shows every item of a short collection. It rebuilds the rows when the collection's items, their order or their
/// templates change, and leaves them be at any other change (an item's own), so that a row keeps its model while it
/// stands and a button stays under the finger that is about to press it. Unbound, it shows no rows: those of a
/// collection that is gone would show, and sound, what is no longer there when they are next shown.
class RelativeListBinder final : public BraskBinderBase<IIndexedModelCollection> {
public:
    static void Describe(Fields<RelativeListBinder>& fields);

    void ClearAndPopulate();
    void Unbind() override;

    Ref<RelativeBindingContainer> Template;
    std::vector<TemplateMapEntry<RelativeBindingContainer>> TemplateMap;
    int InitialPoolSize = 5;
    int PoolGrowthIncrement = 1;
    Ref<Engine::SceneObject> PooledItemContainer;
    /// The parent of the shown items.
    Ref<Engine::SceneObject> Content;
    /// Shown in the rows' place while the bound collection has no items, so that a heading over the list never stands
    /// over nothing; hidden otherwise, and while unbound.
    Ref<Engine::SceneObject> EmptyObject;

protected:
    void OnDataContextSet() override;
    void Refresh() override;
    void OnWake() override;
    void OnDestroy() override;

private:
    /// What a shown row stands for: its item, by identity, and the template it was made from.
    struct ShownItem {
        WeakRef<ModelBase> Model;
        String TemplateKey;
    };

    bool ShowsTheCurrentItems() const;
    /// Puts the rows back in their pools.
    void Clear();

    Ref<UiItemPooler<RelativeBindingContainer>> m_itemPooler;
    std::vector<Ref<IBindingContainerImplementation>> m_activeItems;
    std::vector<ShownItem> m_shownItems;
    int m_shownFirstIndex = 0;
};

/// Templates by name.
class WidgetsList final : public Engine::Component {
public:
    struct Widget {
        static void Describe(Fields<Widget>& fields);

        String Name = "";
        Ref<Engine::SceneObject> WidgetTemplate;
    };

    static void Describe(Fields<WidgetsList>& fields);

    /// Null for an unknown name.
    Ref<Engine::SceneObject> GetWidgetTemplate(std::string_view name) const;

    std::vector<Widget> Widgets;
};

/// Makes, for each item of a collection, the widget that its "WidgetType" names. It does not follow changes.
class WidgetsBinder final : public BraskBinderBase<IIndexedModelCollection> {
public:
    static void Describe(Fields<WidgetsBinder>& fields);

    void Unbind() override;

    Ref<Brask::WidgetsList> WidgetsList;

protected:
    void OnDataContextSet() override;

private:
    std::vector<WeakRef<Engine::SceneObject>> m_activeItems;
};

}  // namespace Brask
