#pragma once

#include <vector>

#include "core/containers.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world/entities/entity_listener_behaviour.h"

namespace Brask {

namespace Engine {
class Animator;
class AnimationGraph;
class MeshRenderer;
class RoutineHandle;
class SpriteRenderer;
class WorldText;
}  // namespace Engine

class GalaxyMapElementController;
using GalaxyZoomLevel = GalaxyMapCamera::ZoomLevel;

/// A sprite, text or line of the galaxy map that shows only at some zoom levels, fading in and out while the map's
/// clock runs. Renderers below 1/256 opacity are switched off, so a settled map does no work for it.
class GalaxyMapElement : public Engine::Component {
public:
    static constexpr float AlphaEpsilon = 0.00390625f;
    static constexpr float LERP_TIME = 0.5f;

    static void Describe(Fields<GalaxyMapElement>& fields);

    /// Takes the target opacity for the camera's zoom level.
    void OnVisibiltyChange();

    virtual void Init() = 0;
    virtual void ForceAlpha();
    virtual void LerpAlpha();
    virtual void ResetElement() = 0;

    std::vector<GalaxyZoomLevel> AllowedLevels;
    /// The target opacity.
    float CurrentAlphaValue = 0;
    Engine::Color InitialColor = Engine::Color::White;
    Engine::Color Color = Engine::Color::White;

protected:
    /// Writes `Color` to what is drawn.
    virtual void ApplyColor() = 0;
    /// Switches the renderer on exactly when the colour is visible, writing it only when that changes.
    static void ShowWhenVisible(Engine::Component* renderer, float alpha);

private:
    void OnStart() override;
    void OnDestroy() override;

    WeakRef<GalaxyMapElementController> m_controller;
};

class GalaxyMapSpriteElement final : public GalaxyMapElement {
public:
    static void Describe(Fields<GalaxyMapSpriteElement>& fields) { fields.Base<GalaxyMapElement>(); }

    void Init() override;
    /// Never more opaque than the sprite was authored.
    void LerpAlpha() override;
    void ResetElement() override;

private:
    void ApplyColor() override;

    Ref<Engine::SpriteRenderer> m_renderer;
};

/// A 3D text; `GalaxyMapLetterformElement` is the same for rich text, where the text component itself is switched
/// with its renderer.
class GalaxyMapTextElement : public GalaxyMapElement {
public:
    static void Describe(Fields<GalaxyMapTextElement>& fields) { fields.Base<GalaxyMapElement>(); }

    void Init() override;
    void ResetElement() override;

protected:
    virtual bool SwitchesText() const { return false; }

private:
    void ApplyColor() override;

    Ref<Engine::WorldText> m_text;
};

class GalaxyMapLetterformElement final : public GalaxyMapTextElement {
public:
    static void Describe(Fields<GalaxyMapLetterformElement>& fields) { fields.Base<GalaxyMapTextElement>(); }

private:
    bool SwitchesText() const override { return true; }
};

/// A mesh line whose opacity is written into every vertex colour.
class GalaxyMapPathElement final : public GalaxyMapElement {
public:
    static void Describe(Fields<GalaxyMapPathElement>& fields) { fields.Base<GalaxyMapElement>(); }

    void Init() override;
    void ResetElement() override {}
    void SetAlphaPerVertex();

private:
    void ApplyColor() override { SetAlphaPerVertex(); }

    Ref<Engine::MeshRenderer> m_renderer;
};

/// Drives the fades of the galaxy map's elements: the one enabled last is `Controller`.
class GalaxyMapElementController final : public Engine::Component {
public:
    static void Describe(Fields<GalaxyMapElementController>& fields) { fields.Base<Component>(); }

    static Ref<GalaxyMapElementController> Controller();

    void AddElement(const Ref<GalaxyMapElement>& element);
    void RemoveElement(const Ref<GalaxyMapElement>& element);
    void UpdateVisibility();
    void LerpAlphaOnElements();
    void ResetMaterials();
    int ElementCount() const { return static_cast<int>(m_elementsInExistence.Count()); }

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnQuitting() override { ResetMaterials(); }

    template <class Action>
    void ForEachElement(Action action);

    Set<Ref<GalaxyMapElement>> m_elementsInExistence;
    GalaxyZoomLevel m_lastZoomLevel = GalaxyZoomLevel::Far;
    /// Every element stands at its target opacity since the map clock last ran out.
    bool m_settled = false;
};

/// A sector's shape on the galaxy map: its animation graph follows the owner and the conflict, swapped behind a short
/// hide and show.
class SectorShapeController final : public EntityListenerBehaviour {
public:
    static constexpr float SwapDelaySeconds = 0.6f;

    static void Describe(Fields<SectorShapeController>& fields);

    /// The graph for the sector as it is now; none for an owner without one.
    Ref<Engine::AnimationGraph> ChooseGraph(const Ref<RuntimeEntity>& sector) const;

    Ref<Engine::Animator> ShapeAnimator;
    Ref<Engine::AnimationGraph> DominionOverride;
    Ref<Engine::AnimationGraph> CommonwealthOverride;
    Ref<Engine::AnimationGraph> ConflictOverride;
    Ref<Engine::AnimationGraph> ConflictBetweenRoundsOverride;
    Ref<Engine::AnimationGraph> NoneOverride;
    Ref<Engine::AnimationGraph> ConflictDefenderOverride;

private:
    void OnEnabled(const Ref<RuntimeEntity>& entity) override { Evaluate(entity); }
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override { Evaluate(entity); }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>& /*entity*/) override {}
    void Evaluate(const Ref<RuntimeEntity>& entity);
    void SetBool(const char* parameter, bool value);
    void ApplyGraph(const Ref<Engine::AnimationGraph>& graph);

    Ref<Engine::AnimationGraph> m_oldController;
    bool m_hasApplied = false;
    Ref<Engine::RoutineHandle> m_swap;
};

/// On a sector's map object: asks for the map objects of the sector's planets when it starts.
class GalaxyMapSector final : public Engine::Component {
public:
    static void Describe(Fields<GalaxyMapSector>& fields) { fields.Base<Component>(); }

private:
    void OnStart() override;

    WeakRef<IServiceContext> m_services;
};

/// A point of interest on the galaxy map, bound to its space node and standing on a pedestal.
class GalaxyMapPOIComponent final : public Engine::Component {
public:
    static void Describe(Fields<GalaxyMapPOIComponent>& fields) { fields.Base<Component>(); }

    void Initialize(IServiceContext& services, const Ref<RuntimeEntity>& poiEntity);
};

/// The shader values that the whole game shares.
class GlobalShaderParameters {
public:
    GlobalShaderParameters() = delete;

    static void InitializeParameters();
};

}  // namespace Brask
