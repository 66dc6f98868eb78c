#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Animator;
class Drawable;
class Material;
}  // namespace Engine

/// A renderer and the material it had before a switch.
struct SwitchedMaterial {
    Ref<Engine::Drawable> Renderer;
    Ref<Engine::Material> OriginalMaterial;
};

/// Gives every active renderer of an object tree one material, and their own back.
class MaterialSwitcher final : public Object {
public:
    void Switch(const Ref<Engine::SceneObject>& target, const Ref<Engine::Material>& replacement);
    /// Nothing without a recorded switch.
    void Revert();

private:
    std::vector<SwitchedMaterial> m_switchedMaterials;
};

/// Switches objects to a replacement material, for the construction and highlight looks; its colour and
/// transparency can be animated, and change the shared replacement for everything switched to it.
class AnimatableMaterialSwitcher final : public Engine::Component {
public:
    static constexpr const char* TRANSPARENCY_PROPERTY = "_TransparencyAmt";

    static void Describe(Fields<AnimatableMaterialSwitcher>& fields);

    const Engine::Color& GetColor() const { return m_color; }
    void SetColor(const Engine::Color& color);
    bool ChangeMaterial() const { return m_changeMaterial; }
    void SetChangeMaterial(bool change);
    float Transparency() const { return m_transparency; }
    void SetTransparency(float transparency);

    void Initialize();
    void ToggleMaterialSwitched();
    void Toggle() { ToggleMaterialSwitched(); }
    void SetMaterialSwitched();
    void SetMaterialUnswitched();

    Ref<Engine::Material> ReplaceMaterial;
    std::vector<Ref<Engine::SceneObject>> TargetList;
    Ref<Engine::SceneObject> Target;
    String ColorProperty = "_MainColor";

private:
    void OnWake() override { Initialize(); }
    void UpdateSwitch();

    Engine::Color m_color = Engine::Color::White;
    bool m_changeMaterial = false;
    float m_transparency = 1;
    std::vector<Ref<MaterialSwitcher>> m_materialSwitchers;
    Ref<Engine::Material> m_replaceMaterialCopy;
};

/// Gives every UI image below it the hologram material and drives the material's morph and transparency.
class UIHoloMaterialSwapper final : public Engine::Component {
public:
    static void Describe(Fields<UIHoloMaterialSwapper>& fields);

    Ref<Engine::Material> MaterialToSwap;
    float MorphAmount = 0;
    float TransparencyAmount = 0;
    Ref<Engine::Animator> Animation;

private:
    void OnWake() override { m_dirty = true; }
    void OnEnable() override { m_dirty = true; }
    void OnChildrenChanged() override { m_dirty = true; }
    void OnFrame() override;

    bool m_dirty = true;
};

}  // namespace Brask
