#pragma once

#include "foundation/binding/models/list_model_collection.h"

namespace Brask {

/// A collapsible hierarchy of item models, which views see as the flat list of its visible rows.
class TreeModelCollection : public ModelBase, public IIndexedModelCollection {
public:
    /// One item with its children. New nodes are expanded.
    class Node final : public Object {
    public:
        Node(TreeModelCollection& tree, Ref<ModelBase> model) : m_tree(&tree), m_model(std::move(model)) {}

        /// Null for the root.
        const Ref<ModelBase>& Model() const { return m_model; }
        const std::vector<Ref<Node>>& Children() const { return m_children; }
        int ChildCount() const { return CountOf(m_children); }
        Ref<Node> GetChild(int index) const { return At(m_children, index); }

        /// Its row, or -1 for the root and for a hidden node.
        int CurrentIndex() const { return m_currentIndex; }
        bool IsVisible() const { return m_currentIndex >= 0; }
        int VisibleDescendants() const;
        bool IsExpanded() const { return m_isExpanded; }
        void SetIsExpanded(bool isExpanded);

        Ref<Node> AddChild(Ref<ModelBase> model);
        void SetChildren(const ModelList& models);
        // The models that these drop are disposed at once, if the tree owns them.
        void RemoveChild(int index);
        void ClearChildren();
        void Dispose();
        void SortChildren();

        /// When set, the children are kept in its order.
        Delegate<int(const Ref<Node>&, const Ref<Node>&)> Comparer;

    private:
        bool ShowsChildren() const { return m_isExpanded && (!m_model || IsVisible()); }
        void CollectRows(std::vector<Ref<Node>>& rows) const;
        /// Inserts the rows of everything below it, none of which is shown.
        void ShowChildren();
        void HideChildren() { m_tree->RemoveRows(m_currentIndex + 1, VisibleDescendants()); }

        friend class TreeModelCollection;
        WeakRef<TreeModelCollection> m_tree;
        Ref<ModelBase> m_model;
        std::vector<Ref<Node>> m_children;
        bool m_isExpanded = true;
        int m_currentIndex = -1;
    };
    using INode = Node;

    explicit TreeModelCollection(String name = "", bool shouldDisposeItemModels = true);

    const Ref<Node>& GetRoot() const { return m_root; }

    int Count() const override { return m_backingList->Count(); }
    int FirstNewIndex() const override { return m_backingList->FirstNewIndex(); }
    int FirstItemDataIndex() const override { return m_backingList->FirstItemDataIndex(); }
    void SetFirstItemDataIndex(int index) override { m_backingList->SetFirstItemDataIndex(index); }
    Ref<ModelBase> Item(int position) const override { return m_backingList->Item(position); }

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
    ModelList GetAllModels(bool includeLazyInstantiations) override;
    bool TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) override;
    Ref<ActionContext> TryGetOwnActionContext(std::string_view actionName) override;

protected:
    void OnDispose() override;

private:
    void InsertRows(int position, const std::vector<Ref<Node>>& nodes);
    void RemoveRows(int position, int count);
    void Renumber(int from);

    Ref<ListModelCollection> m_backingList = Make<ListModelCollection>("", false);
    Ref<Node> m_root = Make<Node>(*this, nullptr);
    std::vector<Ref<Node>> m_visibleNodes;
    bool m_bShouldDisposeItemModels;
};

}  // namespace Brask
