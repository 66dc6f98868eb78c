/*
 * Fades image scrims, lets a press beside the tooltips close them, and lends out scrims from one
 * pool per type. A scrim leaves ScrimProvider through FetchScrim, stamped with the type it was
 * asked for, and that stamp later leads ReleaseScrim and ReturnToPool to the right pool. A scrim
 * that is still visible when released plays its outro first and goes back on AnimateOutComplete.
 * Both ends of an ImageScrim fade pass through SettleAt, whether a tween ran or not.
 */
#include "ui/presentation/layers/scrims.h"

#include "contracts/ui/i_tooltip_service.h"
#include "contracts/ui/ui_layer_types.h"
#include "core/fields.h"
#include "engine/animation/tween.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "foundation/pooling/object_pool.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/presentation/anchors/cross_layer_anchor.h"

namespace Brask {

using Engine::Tween;

void ImageScrim::Describe(Fields<ImageScrim>& fields) {
    fields.Base<BraskScrim>().Add("ScrimImage", &ImageScrim::ScrimImage).Add("MaxAlpha", &ImageScrim::MaxAlpha);
}

void ImageScrim::AnimateIn() {
    const float requested = m_requestedIntroAnimationDuration;
    // A request of 0 completes at once without a tween. DefaultDuration, -1, passes this test and
    // then picks the default below: MaxAlpha is reached in 0.2 seconds, while a request of 0.5
    // takes 0.5.
    if (std::abs(requested) <= DURATION_EPSILON) return OnShowComplete();
    // Drops an outro that is being reversed, which would otherwise go on pulling the same alpha
    // towards 0.
    Tween::KillAll(ScrimImage);
    Tween::Alpha(ScrimImage, MaxAlpha, requested > 0 ? requested : DefaultFadeInDuration)
        ->OnComplete(Bind(this, &ImageScrim::OnShowComplete));
}

void ImageScrim::AnimateOut() {
    const float requested = m_requestedOutroAnimationDuration;
    if (std::abs(requested) <= DURATION_EPSILON) return OnHideComplete();
    Tween::KillAll(ScrimImage);
    // The delay comes on top of the duration: by default the fade waits 0.06 and then runs for
    // 0.1, so OnHideComplete comes after about 0.16 seconds.
    Tween::Alpha(ScrimImage, 0, requested > 0 ? requested : DefaultFadeOutDuration)
        ->SetDelay(FadeOutDelay)
        ->OnComplete(Bind(this, &ImageScrim::OnHideComplete));
}

void ImageScrim::OnShowComplete() {
    // Needed when no tween ran, as with a request of 0, since nothing else has set the alpha then.
    SettleAt(MaxAlpha);
    BraskScrim::OnShowComplete();
}

void ImageScrim::OnHideComplete() {
    SettleAt(0);
    BraskScrim::OnHideComplete();
}

bool ImageScrim::CompleteAnimation() {
    // Completing a tween runs its OnComplete, which is OnShowComplete or OnHideComplete here. A
    // count of 0 means that neither has run, and the result tells the caller so.
    return Tween::CompleteAll(ScrimImage) > 0;
}

void ImageScrim::SettleAt(float alpha) {
    Tween::KillAll(ScrimImage);
    ScrimImage->SetColor(ScrimImage->GetColor().WithAlpha(alpha));
}

void TooltipScrim::Describe(Fields<TooltipScrim>& fields) {
    fields.Base<BraskScrim>().Add("ScrimButton", &TooltipScrim::ScrimButton);
}

void TooltipScrim::Show(bool skipAnimation) {
    // Asked before the base Show, which can change the state that the answer depends on. The
    // handler is added only when an intro is due.
    if (ShouldAnimateIn()) ScrimButton->Clicked += Bind(this, &TooltipScrim::OnScrimPressed);
    BraskScrim::Show(skipAnimation);
}

void TooltipScrim::Hide(bool skipAnimation) {
    // Removed as the outro starts, so that a press on the fading scrim no longer closes tooltips.
    ScrimButton->Clicked -= Bind(this, &TooltipScrim::OnScrimPressed);
    BraskScrim::Hide(skipAnimation);
}

void TooltipScrim::OnScrimPressed() {
    // The service is looked up at each press, and without one the press does nothing.
    if (const auto tooltips = BraskBinderUtils::FetchService<ITooltipService>(GetSceneObject())) {
        tooltips->DeactivateAllTooltips();
    }
}

void ScrimProvider::Describe(Fields<ScrimProvider>& fields) {
    fields.Base<ScrimProviderBase>()
        .Add("DefaultScrimTemplate", &ScrimProvider::DefaultScrimTemplate)
        .Add("SemiTransparentScrimTemplate", &ScrimProvider::SemiTransparentScrimTemplate)
        .Add("TransparentScrimTemplate", &ScrimProvider::TransparentScrimTemplate)
        .Add("TooltipScrimTemplate", &ScrimProvider::TooltipScrimTemplate)
        .Add("MainHudTopScrimTemplate", &ScrimProvider::MainHudTopScrimTemplate)
        .Add("MainHudBottomScrimTemplate", &ScrimProvider::MainHudBottomScrimTemplate)
        .Add("RadialScrimTemplate", &ScrimProvider::RadialScrimTemplate)
        .Add("ConflictVignetteScrimTemplate", &ScrimProvider::ConflictVignetteScrimTemplate)
        .Add("UnitTrainingScrimTemplate", &ScrimProvider::UnitTrainingScrimTemplate)
        .Add("PoolContainer", &ScrimProvider::PoolContainer);
}

Ref<ScrimBase> ScrimProvider::FetchScrim(int requestedScrimType) {
    auto pool = m_scrimPools.GetOrDefault(requestedScrimType);
    if (!pool) {
        const auto original = TemplateOf(requestedScrimType);
        // No pool is stored for a type without a template, so a later request looks for the
        // template again.
        if (!original) return nullptr;
        pool = ComponentObjectPool<BraskScrim>::Create(original, 1, 1, PoolContainer);
        m_scrimPools.Add(requestedScrimType, pool);
    }
    const auto scrim = pool->Fetch();
    // Stamped on every fetch, because GetIntId returns it and both the layer's tracker and the
    // pool are found by it.
    scrim->ScrimTypeId = requestedScrimType;
    return scrim;
}

void ScrimProvider::ReleaseScrim(const Ref<ScrimBase>& scrim) {
    // A scrim whose type has no pool here is left as it is.
    if (!m_scrimPools.Contains(scrim->GetIntId())) return;
    if (scrim->CurrentAnimationState() == UIAnimationStateBasic::Hidden) return ReturnToPool(scrim);
    // Subscribed before Hide, because a scrim without an animation completes its outro, and raises
    // the event, inside that call.
    scrim->AnimateOutComplete += Bind(this, &ScrimProvider::ReturnToPool);
    scrim->Hide();
}

void ScrimProvider::OnDestroy() {
    // The map is emptied before the pools are disposed of, so a scrim released meanwhile finds no
    // pool and is ignored.
    for (const auto& [type, pool] : std::exchange(m_scrimPools, {})) pool->Dispose();
}

Ref<BraskScrim> ScrimProvider::TemplateOf(int scrimType) const {
    // The name means the enum here, not the field of BraskScrim. Values without a case give null,
    // which FetchScrim passes on to the layer.
    switch (ScrimTypeId(scrimType)) {
        case ScrimTypeId::DefaultScrim: return DefaultScrimTemplate;
        case ScrimTypeId::TransparentScrim: return TransparentScrimTemplate;
        case ScrimTypeId::MainHudTopScrim: return MainHudTopScrimTemplate;
        case ScrimTypeId::MainHudBottomScrim: return MainHudBottomScrimTemplate;
        case ScrimTypeId::TooltipScrim: return TooltipScrimTemplate;
        case ScrimTypeId::RadialScrim: return RadialScrimTemplate;
        case ScrimTypeId::UnitTrainingScrim: return UnitTrainingScrimTemplate;
        case ScrimTypeId::SemiTransparentScrim: return SemiTransparentScrimTemplate;
        case ScrimTypeId::ConflictVignetteScrim: return ConflictVignetteScrimTemplate;
        default: return nullptr;
    }
}

void ScrimProvider::ReturnToPool(const Ref<ScrimBase>& scrim) {
    // Otherwise the copy would go back to the pool at the end of its next outro too, while a layer
    // may still be using it. ReleaseScrim also calls this directly for a hidden scrim, without
    // having subscribed.
    scrim->AnimateOutComplete -= Bind(this, &ScrimProvider::ReturnToPool);
    if (const auto pool = m_scrimPools.GetOrDefault(scrim->GetIntId())) pool->Release(scrim.As<BraskScrim>());
}

}  // namespace Brask
