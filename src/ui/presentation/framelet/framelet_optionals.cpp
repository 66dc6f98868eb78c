/*
 * Applies optional settings to the text or image of a live widget, and leaves alone what is not
 * set. A text comes from a string id or a data key, and a sprite is given directly or comes from a
 * data key. For a data key, BindTo gives the element's object a binder and points it at the key,
 * so the value comes through the binding instead of being written here.
 */
#include "ui/presentation/framelet/framelet_optionals.h"

#include "core/fields.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_object.h"
#include "ui/binding/binders/image_binders.h"
#include "ui/binding/binders/text_binders.h"
#include "ui/presentation/localization/text_localizers.h"

namespace Brask {
namespace {

/// Points the object's `Binder` at the key, adding one if there is none.
template <class Binder>
void BindTo(Engine::SceneObject& object, const UIDataKeyRoot& key) {
    const auto binder = object.GetOrAddComponent<Binder>();
    // Applying the same settings again must not take away the prefix that a relative key has been given.
    if (binder->DataKey.IsSameKeyAs(key) && binder->DataKey.IsRelative == key.IsRelative) return;
    // The order matters: assigning the key overwrites the old one together with its prefix, so a
    // relative key gets the container's prefix afterwards, and Rebind comes last to work with the
    // finished key.
    binder->DataKey = key;
    if (const auto container = binder->ParentBindingContainer(); container && key.IsRelative) {
        binder->DataKey.SetRelativeKeyPrefix(container->RelativeKeyPrefix());
    }
    binder->Rebind();
}

}  // namespace

void OptionalText::Describe(Fields<OptionalText>& fields) {
    fields.Add("IsSet", &OptionalText::IsSet)
        .Add("Enabled", &OptionalText::Enabled)
        .Add("TextType", &OptionalText::TextType)
        .Add("StringId", &OptionalText::StringId)
        .Add("DataKey", &OptionalText::DataKey);
}

void OptionalText::Apply(const Ref<Engine::CanvasText>& text) const {
    // Enabled counts only while IsSet is true: with both false, the object stays as visible as the
    // template made it.
    if (!IsSet || !text) return;
    const auto object = text->GetSceneObject();
    // Can also show an object that the template had hidden. The text source below is set up even
    // if this hides the object.
    object->SetActive(Enabled);
    if (TextType == OptionalTextType::StringId) {
        object->GetOrAddComponent<LabelLocalizer>()->SetStringId(StringId);
    } else {
        BindTo<LabelBinder>(*object, DataKey);
    }
}

void OptionalSprite::Describe(Fields<OptionalSprite>& fields) {
    fields.Add("IsSet", &OptionalSprite::IsSet)
        .Add("Enabled", &OptionalSprite::Enabled)
        .Add("SpriteType", &OptionalSprite::SpriteType)
        .Add("Sprite", &OptionalSprite::Sprite)
        .Add("DataKey", &OptionalSprite::DataKey);
}

void OptionalSprite::Apply(const Ref<Engine::CanvasImage>& image) const {
    if (!IsSet || !image) return;
    image->GetSceneObject()->SetActive(Enabled);
    if (SpriteType == OptionalSpriteType::Sprite) {
        // A null Sprite is passed on as it is, since IsSet alone decides whether the template's
        // picture is kept.
        image->SetSprite(Sprite);
    } else {
        BindTo<ImageBinder>(*image->GetSceneObject(), DataKey);
    }
}

void OptionalAlignment::Describe(Fields<OptionalAlignment>& fields) {
    fields.Add("IsSet", &OptionalAlignment::IsSet).Add("Alignment", &OptionalAlignment::Alignment);
}

void OptionalAlignment::Apply(const Ref<Engine::CanvasText>& text) const {
    if (IsSet && text) text->SetAlignment(Alignment);
}

void OptionalSound::Describe(Fields<OptionalSound>& fields) {
    // The field is described as Sound although the member is called Value, so data that goes by
    // the described name depends on this string.
    fields.Add("IsSet", &OptionalSound::IsSet).Add("Sound", &OptionalSound::Value);
}

}  // namespace Brask
