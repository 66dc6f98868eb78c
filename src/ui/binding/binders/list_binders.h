#pragma once

#include "ui/binding/binders/list_binder_utils.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

/// Shows every item of a short collection, and rebuilds them all at each change.
class RelativeListBinder final : public BraskBinderBase<IIndexedModelCollection> {
public:
    static void Describe(Fields<RelativeListBinder>& fields);

    void ClearAndPopulate();

    Ref<RelativeBindingContainer> Template;
    std::vector<TemplateMapEntry<RelativeBindingContainer>> TemplateMap;
    int InitialPoolSize = 5;
    int PoolGrowthIncrement = 1;
    Ref<Engine::SceneObject> PooledItemContainer;
    /// The parent of the shown items.
    Ref<Engine::SceneObject> Content;

protected:
    void Refresh() override { ClearAndPopulate(); }
    void OnWake() override;
    void OnDestroy() override;

private:
    Ref<UiItemPooler<RelativeBindingContainer>> m_itemPooler;
    std::vector<Ref<IBindingContainerImplementation>> m_activeItems;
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
