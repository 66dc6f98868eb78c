/*
 * Keeps a tree of nodes and the flat list of its visible rows in step. Edits to nodes end in
 * InsertRows and RemoveRows, which change m_visibleNodes, the nodes' row numbers and the backing
 * list together. A visible node's m_currentIndex is its position in m_visibleNodes, and the
 * backing list holds the same models in the same order. Lookups and events go through the backing
 * list.
 */
#include "foundation/binding/models/tree_model_collection.h"

#include "foundation/binding/action_context.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"

namespace Brask {

using Node = TreeModelCollection::Node;

// Counts by row number and not by the expanded flag, so HideChildren still finds the rows to
// remove after SetIsExpanded has cleared the flag.
int Node::VisibleDescendants() const {
    int count = 0;
    for (const auto& child : m_children) count += child->IsVisible() ? 1 + child->VisibleDescendants() : 0;
    return count;
}

// Goes depth first by the expanded flags, as these nodes have no rows yet. An expanded A with A1
// and A2, then a collapsed B with B1, gives A, A1, A2, B.
void Node::CollectRows(std::vector<Ref<Node>>& rows) const {
    for (const auto& child : m_children) {
        rows.push_back(child);
        if (child->m_isExpanded) child->CollectRows(rows);
    }
}

void Node::ShowChildren() {
    if (!ShowsChildren()) return;
    std::vector<Ref<Node>> rows;
    CollectRows(rows);
    // The root's index is -1, so its first child lands in row 0.
    m_tree->InsertRows(m_currentIndex + 1, rows);
}

// On a hidden node only the flag changes; its children appear once the nodes above show them.
// Flags further down are kept, so expanding again restores the former shape.
void Node::SetIsExpanded(bool isExpanded) {
    if (std::exchange(m_isExpanded, isExpanded) == isExpanded) return;
    isExpanded ? ShowChildren() : HideChildren();
}

Ref<Node> Node::AddChild(Ref<ModelBase> model) {
    const auto child = m_children.emplace_back(Make<Node>(*m_tree.Lock(), std::move(model)));
    if (Comparer && ChildCount() > 1) {
        SortChildren();
    } else if (ShowsChildren()) {
        // The new child has no row yet and is not counted. Below a node in row 3 with 2 visible
        // descendants it goes to row 6.
        m_tree->InsertRows(m_currentIndex + VisibleDescendants() + 1, {child});
    }
    return child;
}

void Node::SetChildren(const ModelList& models) {
    ClearChildren();
    for (const auto& model : models) m_children.push_back(Make<Node>(*m_tree.Lock(), model));
    if (Comparer) StableSort(m_children, Comparer);
    // One insertion shows all the children, after they have been sorted.
    ShowChildren();
}

void Node::SortChildren() {
    if (ChildCount() < 2) return;
    HideChildren();
    StableSort(m_children, Comparer);
    ShowChildren();
}

void Node::RemoveChild(int index) {
    if (index >= ChildCount()) return;
    const auto child = GetChild(index);
    // Takes out the child's whole block of rows while its row number is still known.
    if (child->IsVisible()) m_tree->RemoveRows(child->m_currentIndex, 1 + child->VisibleDescendants());
    RemoveFirst(m_children, child);
    if (m_tree->m_bShouldDisposeItemModels) child->Dispose();
}

void Node::ClearChildren() {
    HideChildren();
    // The list is emptied before the first disposal, so handlers find no half-disposed children
    // here.
    for (const auto& child : std::exchange(m_children, {})) {
        if (m_tree->m_bShouldDisposeItemModels) child->Dispose();
    }
}

void Node::Dispose() {
    if (m_model && m_tree->m_bShouldDisposeItemModels) m_model->Dispose();
    ClearChildren();
}

TreeModelCollection::TreeModelCollection(String name, bool shouldDisposeItemModels)
    : ModelBase(std::move(name)), m_bShouldDisposeItemModels(shouldDisposeItemModels) {
    m_subscriptions.Add(m_backingList->PropertyChanged, Bind(this, &TreeModelCollection::SendPropertyChange));
    m_subscriptions.Add(m_backingList->PropertyChangedImmediate,
                        Bind(this, &TreeModelCollection::SendPropertyChangeImmediate));
}

void TreeModelCollection::InsertRows(int position, const std::vector<Ref<Node>>& nodes) {
    if (nodes.empty()) return;
    m_visibleNodes.insert(m_visibleNodes.begin() + position, nodes.begin(), nodes.end());
    // Nodes are numbered before the backing list changes, so whoever reacts to that reads the new
    // rows.
    Renumber(position);
    ModelList models;
    for (const auto& node : nodes) models.push_back(node->Model());
    m_backingList->InsertRange(position, models);
}

void TreeModelCollection::RemoveRows(int position, int count) {
    if (count == 0) return;
    const auto first = m_visibleNodes.begin() + position;
    // Must come before the erase, which invalidates the iterators; -1 is what makes a node hidden.
    std::for_each_n(first, count, [](const Ref<Node>& node) { node->m_currentIndex = -1; });
    m_visibleNodes.erase(first, first + count);
    Renumber(position);
    m_backingList->RemoveRange(position, count);
}

void TreeModelCollection::Renumber(int from) {
    for (int i = from; i < CountOf(m_visibleNodes); ++i) m_visibleNodes[i]->m_currentIndex = i;
}

Ref<ModelBase> TreeModelCollection::FindModel(const UIDataKey& key, const ModelQuery& query) {
    return m_backingList->FindModel(key, query);
}

ModelList TreeModelCollection::GetAllModels(bool includeLazyInstantiations) {
    return m_backingList->GetAllModels(includeLazyInstantiations);
}

bool TreeModelCollection::TryDefaultActionHandling(std::string_view actionName, const Values& actionParams) {
    return m_backingList->TryDefaultActionHandling(actionName, actionParams) ||
           RunActionHandler(actionName, actionParams);
}

Ref<ActionContext> TreeModelCollection::TryGetOwnActionContext(std::string_view actionName) {
    return m_backingList->TryGetOwnActionContext(actionName);
}

void TreeModelCollection::OnDispose() {
    // The root goes first, because clearing its children still removes rows from the backing list.
    if (m_bShouldDisposeItemModels) m_root->Dispose();
    m_backingList->Dispose();
    ModelBase::OnDispose();
}

}  // namespace Brask
