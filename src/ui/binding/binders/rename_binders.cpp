/*
 * Names scene objects from a prefix plus either a bound value or a list index. The first component
 * renames through its binder's `Refresh`; the second subscribes to its container's key changes on
 * start and lets go on destroy.
 */
#include "ui/binding/binders/rename_binders.h"

#include "engine/scene/scene_object.h"

namespace Brask {

void GameObjectRenameBinder::Describe(Fields<GameObjectRenameBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("NamePrefix", &GameObjectRenameBinder::NamePrefix);
}

void GameObjectRenameBinder::SetText() {
    // Without a model the object keeps the name it has.
    if (const auto model = DataContext()) GetSceneObject()->SetName(NamePrefix + model->AsString());
}

void IndexedGameObjectRenamer::Describe(Fields<IndexedGameObjectRenamer>& fields) {
    fields.Add("NamePrefix", &IndexedGameObjectRenamer::NamePrefix);
}

void IndexedGameObjectRenamer::OnStart() {
    // The container of the entry itself or the nearest above it, as a binder on the entry would find it.
    const auto owner = GetComponentInParent<IBindingContainer>();
    // With no container there is nothing to follow, so the name stays at index 0.
    if (!owner) return UpdateGameObjectName(0);
    const auto container = owner->GetBindingContainerImplementation();
    m_subscriptions.Add(container->KeyChanged, Bind(this, &IndexedGameObjectRenamer::BindingContainerOnKeyChanged));
    // Called once by hand, because a key set before the subscription is not announced to it.
    BindingContainerOnKeyChanged(container);
}

void IndexedGameObjectRenamer::OnDestroy() {
    m_subscriptions.Clear();
}

void IndexedGameObjectRenamer::BindingContainerOnKeyChanged(const Ref<IBindingContainerImplementation>& container) {
    // In nested lists the innermost index counts: array indices 2 and then 5 give 5.
    UpdateGameObjectName(container->RelativeKeyPrefix().GetLastArrayIndex());
}

void IndexedGameObjectRenamer::UpdateGameObjectName(int index) {
    GetSceneObject()->SetName(NamePrefix + std::to_string(index));
}

}  // namespace Brask
