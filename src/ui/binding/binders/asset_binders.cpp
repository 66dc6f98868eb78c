/*
 * Shows and removes templates under an object as bound data changes. The simpler binders hand a
 * template name to the AssetInstantiator on their object, and AssetBinderCore reports the wait
 * until that template is there. The multi-key binders hold templates directly and choose by
 * DoKeysPass: one creates and destroys a copy itself, the other works through two instantiators
 * made in OnWake, which its enable, disable and destroy steps share.
 */
#include "ui/binding/binders/asset_binders.h"

#include "boot/content/asset_instantiator.h"
#include "core/fields.h"
#include "core/global.h"
#include "core/pattern.h"
#include "engine/scene/scene_object.h"
#include "foundation/pooling/instantiators.h"

namespace Brask {

void AssetBinderCore::Describe(Fields<AssetBinderCore>& fields) {
    fields.Base<SmartBinderBase>().Add("DontDelayPanel", &AssetBinderCore::DontDelayPanel);
}

bool AssetBinderCore::IsPreparingForDisplay() const {
    // DontDelayPanel is treated like a missing instantiator, so such a binder never counts as
    // preparing.
    const auto instantiator = DontDelayPanel ? nullptr : GetComponent<AssetInstantiator>();
    return instantiator && !instantiator->PrefabName().IsNullOrEmpty() && !instantiator->IsInstantiated();
}

void AssetBinderCore::Unbind() {
    // With the name cleared, IsPreparingForDisplay gives false, so an unbound binder does not hold
    // up its panel.
    if (const auto instantiator = GetComponent<AssetInstantiator>()) instantiator->SetPrefabName("");
    SmartBinderBase::Unbind();
}

void AssetBinder::Refresh() {
    GetComponent<AssetInstantiator>()->SetPrefabName(DataContext()->AsString());
}

void PortraitBinder::Describe(Fields<PortraitBinder>& fields) {
    fields.Base<AssetBinderCore>()
        .Add("Direction", &PortraitBinder::Direction)
        .Add("ImageType", &PortraitBinder::ImageType);
}

void PortraitBinder::Refresh() {
    const String name = DataContext()->GetImageName(ImageType);
    if (name.IsNullOrEmpty()) return;
    try {
        // "guard" facing left becomes "guard_left_pfb", and facing right "guard_right_pfb".
        const char* suffix = Direction == PortraitDirection::Left ? "_left_pfb" : "_right_pfb";
        GetComponent<AssetInstantiator>()->SetPrefabName(name + suffix);
    } catch (const Error&) {
        // A panel does without its portrait.
    }
}

void MultiKeysAssetBinder::Describe(Fields<MultiKeysAssetBinder>& fields) {
    fields.Base<MultiKeysConditionBinder>().Add("Template", &MultiKeysAssetBinder::Template);
}

void MultiKeysAssetBinder::Refresh() {
    if (!Template) return;
    if (!DoKeysPass()) {
        // The exchange empties m_instance before the copy is destroyed, so the next refresh whose
        // keys pass makes a new one.
        Engine::Destroy(std::exchange(m_instance, nullptr).Lock());
    } else if (!m_instance) {
        m_instance = Engine::Instantiate(Template, GetSceneObject());
    }
}

void MultiKeysAdvancedAssetBinder::Describe(Fields<MultiKeysAdvancedAssetBinder>& fields) {
    fields.Base<MultiKeysConditionBinder>()
        .Add("Template", &MultiKeysAdvancedAssetBinder::Template)
        .Add("InverseTemplate", &MultiKeysAdvancedAssetBinder::InverseTemplate)
        .Add("Pooled", &MultiKeysAdvancedAssetBinder::Pooled);
}

String& MultiKeysAdvancedAssetBinder::PoolRegex() {
    return Global<String, MultiKeysAdvancedAssetBinder>::Get();
}

void MultiKeysAdvancedAssetBinder::Refresh() {
    // The instantiators do not exist before OnWake. While disabled nothing may be loaded, because
    // OnDisable has already removed both objects; OnEnable refreshes again.
    if (!m_baseInstantiator || !IsActiveAndEnabled()) return;
    const bool keysPass = DoKeysPass();
    const auto& shown = keysPass ? m_baseInstantiator : m_inverseInstantiator;
    const auto& hidden = keysPass ? m_inverseInstantiator : m_baseInstantiator;
    // Hides before showing, so the two templates are not under the object together.
    if (hidden) hidden->RemoveObject(GetSceneObject());
    if (shown) shown->LoadObject(GetSceneObject());
}

void MultiKeysAdvancedAssetBinder::OnWake() {
    // Made before the base wakes, so that a refresh during its wake finds them.
    m_baseInstantiator = CreateInstantiator(Template);
    m_inverseInstantiator = CreateInstantiator(InverseTemplate);
    MultiKeysConditionBinder::OnWake();
}

void MultiKeysAdvancedAssetBinder::OnEnable() {
    SmartBinderBase::OnEnable();
    Refresh();
}

void MultiKeysAdvancedAssetBinder::OnDisable() {
    // Removes both without asking which one was shown; the instantiators stay for the next
    // OnEnable.
    for (const auto& instantiator : {m_inverseInstantiator, m_baseInstantiator}) {
        if (instantiator) instantiator->RemoveObject(GetSceneObject());
    }
}

void MultiKeysAdvancedAssetBinder::OnDestroy() {
    for (const auto& instantiator : {m_inverseInstantiator, m_baseInstantiator}) {
        if (instantiator) instantiator->DestroyObject(GetSceneObject());
    }
    SmartBinderBase::OnDestroy();
}

Ref<BaseInstantiator> MultiKeysAdvancedAssetBinder::CreateInstantiator(
    const Ref<Engine::SceneObject>& objectTemplate) const {
    if (!objectTemplate) return nullptr;
    // The pattern is consulted only when Pooled is off and a pattern has been set.
    if (Pooled || (!PoolRegex().IsNullOrEmpty() && Pattern(PoolRegex()).IsMatch(objectTemplate->Name()))) {
        return Make<PooledBundledAssetInstantiator>(objectTemplate);
    }
    return Make<BundledAssetInstantiator>(objectTemplate);
}

}  // namespace Brask
