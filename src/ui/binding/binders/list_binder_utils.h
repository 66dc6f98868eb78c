#pragma once

#include "core/fields.h"
#include "foundation/binding/models/list_model_collection.h"
#include "ui/binding/binders/binding_container.h"
#include "ui/presentation/widgets/ui_item_pooler.h"

namespace Brask {

/// A list item's model that names the template to show it with.
class IUITemplatedItem : public virtual Object {
public:
    virtual String UITemplateType() const = 0;
};

/// The template for the models of one template key.
template <class T>
struct TemplateMapEntry {
    static void Describe(Fields<TemplateMapEntry>& fields) {
        fields.Add("Key", &TemplateMapEntry::Key).Add("TemplateItem", &TemplateMapEntry::TemplateItem);
    }

    String Key = "";
    Ref<T> TemplateItem;
};

/// What the list binders share.
namespace RelativeListBinderUtils {

/// The model's template type, or else the text of its sub-model "TemplateType", or else "".
String GetItemKey(const Ref<ModelBase>& model);

/// The list's key and one more segment; relative if the list's is.
UIDataKeyRoot KeyOfItem(const UIDataKeyRoot& listKey, UIDataKeySegment segment);
UIDataKeyRoot KeyOfItem(const UIDataKeyRoot& listKey, int dataIndex);

/// Moves an item under `parent`, and lets it bind under the key.
void PlaceItem(RelativeBindingContainer& item, const Ref<Engine::SceneObject>& parent, UIDataKeyRoot key);

/// Shows the collection's item at `position` in a template of its key under `parent`, keyed by the item's data index
/// after `listKey`. Null when there is no template for it.
Ref<RelativeBindingContainer> PopulateListItem(int position, const IIndexedModelCollection& collection,
                                               UiItemPooler<RelativeBindingContainer>& pooler,
                                               const Ref<Engine::SceneObject>& parent, const UIDataKeyRoot& listKey);

/// Deactivates the configured container, or else makes an inactive one under the binder.
Ref<Engine::SceneObject> PreparePoolContainer(const Engine::Component& binder,
                                              const Ref<Engine::SceneObject>& configured, String name = "ItemPool");

template <class T>
Ref<UiItemPooler<T>> CreatePooler(Ref<Engine::SceneObject> container, const Ref<T>& defaultTemplate,
                                  const std::vector<TemplateMapEntry<T>>& templateMap, int initialSize, int growth) {
    auto pooler = Make<UiItemPooler<T>>(std::move(container), defaultTemplate, initialSize, growth);
    for (const auto& entry : templateMap) pooler->AddTemplate(entry.Key, entry.TemplateItem);
    return pooler;
}

}  // namespace RelativeListBinderUtils
}  // namespace Brask
