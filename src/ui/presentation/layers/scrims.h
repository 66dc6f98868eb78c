#pragma once

#include "core/containers.h"
#include "ui/presentation/layers/scrim_base.h"

namespace Brask {

namespace Engine {
class Button;
class CanvasImage;
}  // namespace Engine
template <class T>
class ComponentObjectPool;

/// A scrim of the game; by itself it comes and goes without animation.
class BraskScrim : public ScrimBase {
public:
    int GetIntId() const override { return ScrimTypeId; }

    /// The type under which it was last handed out.
    int ScrimTypeId = 0;
};

/// A scrim that fades one image.
class ImageScrim final : public BraskScrim {
public:
    static constexpr float DURATION_EPSILON = 0.00001f;
    static constexpr float DefaultFadeInDuration = 0.2f;
    static constexpr float DefaultFadeOutDuration = 0.1f;
    static constexpr float FadeOutDelay = 0.06f;

    static void Describe(Fields<ImageScrim>& fields);

    void OnShowComplete() override;
    void OnHideComplete() override;

    Ref<Engine::CanvasImage> ScrimImage;
    float MaxAlpha = 0.3f;

private:
    void AnimateIn() override;
    void AnimateOut() override;
    bool CompleteAnimation() override;
    void SettleAt(float alpha);
};

/// Catches a press anywhere beside the tooltips, and closes them.
class TooltipScrim final : public BraskScrim {
public:
    static void Describe(Fields<TooltipScrim>& fields);

    void Show(bool skipAnimation = false) override;
    void Hide(bool skipAnimation = false) override;

    Ref<Engine::Button> ScrimButton;

private:
    void OnScrimPressed();
};

/// Pools copies of one template for each type of scrim.
class ScrimProvider final : public ScrimProviderBase {
public:
    static void Describe(Fields<ScrimProvider>& fields);

    Ref<ScrimBase> FetchScrim(int requestedScrimType) override;
    void ReleaseScrim(const Ref<ScrimBase>& scrim) override;

    Ref<BraskScrim> DefaultScrimTemplate;
    Ref<BraskScrim> SemiTransparentScrimTemplate;
    Ref<BraskScrim> TransparentScrimTemplate;
    Ref<BraskScrim> TooltipScrimTemplate;
    Ref<BraskScrim> MainHudTopScrimTemplate;
    Ref<BraskScrim> MainHudBottomScrimTemplate;
    Ref<BraskScrim> RadialScrimTemplate;
    Ref<BraskScrim> ConflictVignetteScrimTemplate;
    Ref<BraskScrim> UnitTrainingScrimTemplate;
    Ref<Engine::SceneObject> PoolContainer;

private:
    void OnDestroy() override;
    Ref<BraskScrim> TemplateOf(int scrimType) const;
    void ReturnToPool(const Ref<ScrimBase>& scrim);

    /// Each is made when its type is first asked for.
    Map<int, Ref<ComponentObjectPool<BraskScrim>>> m_scrimPools;
};

}  // namespace Brask
