/*
 * Swaps materials on renderers and UI images while the scene runs. AnimatableMaterialSwitcher
 * keeps one MaterialSwitcher per target; a change of its on/off state goes through UpdateSwitch,
 * which either reverts them all or rebuilds them and switches the targets. Colour and transparency
 * bypass that path and are written straight to the shared ReplaceMaterial. UIHoloMaterialSwapper
 * works apart from these: it acts on a dirty flag in OnFrame and keeps no record to revert.
 */
#include "world/visuals/material_switchers.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/animation/animator.h"
#include "engine/canvas/canvas_image.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"

namespace Brask {

void MaterialSwitcher::Switch(const Ref<Engine::SceneObject>& target, const Ref<Engine::Material>& replacement) {
    if (!target) return;
    for (const auto& renderer : target->GetComponentsInChildren<Engine::Drawable>()) {
        // The current material is recorded before it is overwritten, as Revert has no other way
        // back to it. A second Switch of the same renderer without a Revert between would record
        // the replacement as the original.
        m_switchedMaterials.push_back({renderer, renderer->SharedMaterial()});
        renderer->SetSharedMaterial(replacement);
    }
}

void MaterialSwitcher::Revert() {
    // Taking the list out leaves the member empty, so a second Revert does nothing and the next
    // Switch starts a fresh record.
    for (const auto& switched : std::exchange(m_switchedMaterials, {})) {
        if (switched.Renderer) switched.Renderer->SetSharedMaterial(switched.OriginalMaterial);
    }
}

void AnimatableMaterialSwitcher::Describe(Fields<AnimatableMaterialSwitcher>& fields) {
    fields.Base<Component>()
        .Add("ReplaceMaterial", &AnimatableMaterialSwitcher::ReplaceMaterial)
        .Add("TargetList", &AnimatableMaterialSwitcher::TargetList)
        .Add("Target", &AnimatableMaterialSwitcher::Target)
        .Add("ColorProperty", &AnimatableMaterialSwitcher::ColorProperty)
        .Property("Color", &AnimatableMaterialSwitcher::GetColor, &AnimatableMaterialSwitcher::SetColor)
        .Property("ChangeMaterial", &AnimatableMaterialSwitcher::ChangeMaterial,
                  &AnimatableMaterialSwitcher::SetChangeMaterial)
        .Property("Transparency", &AnimatableMaterialSwitcher::Transparency,
                  &AnimatableMaterialSwitcher::SetTransparency)
        .Method("ToggleMaterialSwitched", &AnimatableMaterialSwitcher::ToggleMaterialSwitched)
        .Method("SetMaterialSwitched", &AnimatableMaterialSwitcher::SetMaterialSwitched)
        .Method("SetMaterialUnswitched", &AnimatableMaterialSwitcher::SetMaterialUnswitched);
}

void AnimatableMaterialSwitcher::Initialize() {
    // A switch in progress is undone before its switchers are dropped, so no renderer keeps the replacement.
    for (const auto& switcher : m_materialSwitchers) switcher->Revert();
    m_materialSwitchers.clear();
    // A filled TargetList wins over Target: three entries and a Target give three switchers, a
    // Target alone gives one, neither gives none. UpdateSwitch relies on this count when it pairs
    // switchers with targets by index.
    const size_t count = !TargetList.empty() ? TargetList.size() : Target ? 1 : 0;
    for (size_t i = 0; i < count; ++i) m_materialSwitchers.push_back(Make<MaterialSwitcher>());
    if (!m_replaceMaterialCopy && ReplaceMaterial) m_replaceMaterialCopy = ReplaceMaterial->Copy();
}

void AnimatableMaterialSwitcher::UpdateSwitch() {
    if (!m_changeMaterial) {
        for (const auto& switcher : m_materialSwitchers) switcher->Revert();
        return;
    }
    // Rebuilding here undoes any earlier switch and fits the switchers to the targets as they are
    // now, since TargetList may have changed length since OnWake.
    Initialize();
    if (!TargetList.empty()) {
        for (size_t i = 0; i < TargetList.size(); ++i) m_materialSwitchers[i]->Switch(TargetList[i], ReplaceMaterial);
    } else if (Target) {
        m_materialSwitchers.front()->Switch(Target, ReplaceMaterial);
    }
}

void AnimatableMaterialSwitcher::SetChangeMaterial(bool change) {
    // Compared before it is stored, so an animation that writes the same value again does not
    // repeat the switch.
    const bool changed = change != m_changeMaterial;
    m_changeMaterial = change;
    if (changed) UpdateSwitch();
}

void AnimatableMaterialSwitcher::ToggleMaterialSwitched() {
    m_changeMaterial = !m_changeMaterial;
    UpdateSwitch();
}

void AnimatableMaterialSwitcher::SetMaterialSwitched() {
    if (!m_changeMaterial) ToggleMaterialSwitched();
}

void AnimatableMaterialSwitcher::SetMaterialUnswitched() {
    if (m_changeMaterial) ToggleMaterialSwitched();
}

void AnimatableMaterialSwitcher::SetColor(const Engine::Color& color) {
    // The first colour is compared with white, the field's initial value, so setting white first
    // leaves the material's own colour as it is.
    const bool changed = color != m_color;
    m_color = color;
    if (changed && ReplaceMaterial) ReplaceMaterial->SetColor(ColorProperty, color);
}

void AnimatableMaterialSwitcher::SetTransparency(float transparency) {
    const bool changed = !Approximately(transparency, m_transparency);
    m_transparency = transparency;
    if (changed && ReplaceMaterial) ReplaceMaterial->SetFloat(TRANSPARENCY_PROPERTY, transparency);
}

void UIHoloMaterialSwapper::Describe(Fields<UIHoloMaterialSwapper>& fields) {
    fields.Base<Component>()
        .Add("MaterialToSwap", &UIHoloMaterialSwapper::MaterialToSwap)
        .Add("MorphAmount", &UIHoloMaterialSwapper::MorphAmount)
        .Add("TransparencyAmount", &UIHoloMaterialSwapper::TransparencyAmount)
        .Add("Animation", &UIHoloMaterialSwapper::Animation);
}

void UIHoloMaterialSwapper::OnFrame() {
    const bool hasChildren = !GetSceneObject()->Children().empty();
    // The flag stays set while there are no children, so images added later still get the
    // material. It is cleared only when there is an Animation to enable; until then the images are
    // assigned again each frame.
    if (m_dirty && hasChildren) {
        for (const auto& image :
             GetSceneObject()->GetComponentsInChildren<Engine::CanvasImage>(Engine::Include::Inactive))
            image->SetMaterial(MaterialToSwap);
        if (Animation) {
            Animation->SetEnabled(true);
            m_dirty = false;
        }
    }
    if (hasChildren && MaterialToSwap) {
        MaterialToSwap->SetFloat("_MorphAmt", MorphAmount);
        MaterialToSwap->SetFloat(AnimatableMaterialSwitcher::TRANSPARENCY_PROPERTY, TransparencyAmount);
    }
}

}  // namespace Brask
