/*
 * Holds the steps by which list binders turn a model into a visible row. `PopulateListItem` chains
 * them: the model's template key picks an item from the pooler, and `PlaceItem` binds that item
 * under the list's key plus its data index. The pool container has to be prepared before a pooler
 * is built on it.
 */
#include "ui/binding/binders/list_binder_utils.h"

#include "engine/scene/scene_object.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask::RelativeListBinderUtils {

String GetItemKey(const Ref<ModelBase>& model) {
    if (!model) return "";
    if (const auto templated = model.As<IUITemplatedItem>()) return templated->UITemplateType();
    const auto type = model->TryGetModel<StringModel>("TemplateType");
    return type ? type->AsString() : "";
}

UIDataKeyRoot KeyOfItem(const UIDataKeyRoot& listKey, UIDataKeySegment segment) {
    UIDataKeyRoot key = listKey + UIDataKeyRoot({std::move(segment)});
    // Copied explicitly, so the result does not depend on what joining the two keys makes of the
    // flag.
    key.IsRelative = listKey.IsRelative;
    return key;
}

UIDataKeyRoot KeyOfItem(const UIDataKeyRoot& listKey, int dataIndex) {
    return KeyOfItem(listKey, UIDataKeySegment{.IsInArray = true, .InitialIndex = dataIndex});
}

void PlaceItem(RelativeBindingContainer& item, const Ref<Engine::SceneObject>& parent, UIDataKeyRoot key) {
    const auto container = item.GetBindingContainerImplementation();
    // Binding is off while the prefix changes, so a reused item does not stay bound under the key
    // of its last use.
    container->SetIsBindingEnabled(false);
    container->SetRelativeKeyPrefix(std::move(key));
    container->SetIsBindingEnabled(true);
    item.GetSceneObject()->SetParent(parent, Engine::Keep::Local);
    item.GetSceneObject()->SetActive(true);
}

Ref<RelativeBindingContainer> PopulateListItem(int position, const IIndexedModelCollection& collection,
                                               UiItemPooler<RelativeBindingContainer>& pooler,
                                               const Ref<Engine::SceneObject>& parent, const UIDataKeyRoot& listKey) {
    const auto item = pooler.TryFetch(GetItemKey(collection.Item(position)));
    // With a first data index of 20, position 3 is keyed as 23.
    if (item) PlaceItem(*item, parent, KeyOfItem(listKey, collection.FirstItemDataIndex() + position));
    return item;
}

Ref<Engine::SceneObject> PreparePoolContainer(const Engine::Component& binder,
                                              const Ref<Engine::SceneObject>& configured, String name) {
    const auto container =
        configured ? configured : Engine::SceneObject::Create(std::move(name), binder.GetSceneObject());
    // Objects under an inactive parent are inactive too, so what is kept here stays hidden until
    // it is moved out.
    container->SetActive(false);
    return container;
}

}  // namespace Brask::RelativeListBinderUtils
