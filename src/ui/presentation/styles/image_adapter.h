/*
 * Gives callers one way to read, switch, recolour and fade a picture, whether a canvas image or a
 * sprite renderer shows it. A single template forwards the calls to the component, which it holds
 * weakly. `FadingStyleApplier` uses the interface to hide an image until it is styled.
 */
#pragma once

#include "engine/animation/tween.h"
#include "engine/canvas/canvas_image.h"
#include "engine/render/sprite_renderer.h"

namespace Brask {

/// One interface over a canvas image and a sprite renderer. Test `HasValidReference` before anything else.
class BaseImageAdapter : public Object {
public:
    virtual bool HasValidReference() const = 0;
    virtual Ref<Engine::Sprite> GetSprite() const = 0;
    virtual void SetSprite(const Ref<Engine::Sprite>& sprite) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual Engine::Color GetColor() const = 0;
    virtual void SetColor(const Engine::Color& color) = 0;
    virtual Ref<Engine::Tween> DOFade(float endValue, float duration) = 0;
};

/// The adapter of one class of component.
template <class Target>
class ImageAdapterOf final : public BaseImageAdapter {
public:
    explicit ImageAdapterOf(const Ref<Target>& target) : m_target(target) {}

    // The methods below dereference the target unchecked, so this has to hold before each use.
    bool HasValidReference() const override { return static_cast<bool>(m_target); }
    Ref<Engine::Sprite> GetSprite() const override { return m_target->GetSprite(); }
    void SetSprite(const Ref<Engine::Sprite>& sprite) override { m_target->SetSprite(sprite); }
    bool Enabled() const override { return m_target->Enabled(); }
    void SetEnabled(bool enabled) override { m_target->SetEnabled(enabled); }
    Engine::Color GetColor() const override { return m_target->GetColor(); }
    void SetColor(const Engine::Color& color) override { m_target->SetColor(color); }
    Ref<Engine::Tween> DOFade(float endValue, float duration) override {
        // Animates the alpha and returns the tween, so the caller can still set its easing.
        return Engine::Tween::Alpha(m_target.Lock(), endValue, duration);
    }

private:
    // Weak, so an adapter does not prolong the component's life.
    WeakRef<Target> m_target;
};

using ImageAdapter = ImageAdapterOf<Engine::CanvasImage>;
using SpriteRendererAdapter = ImageAdapterOf<Engine::SpriteRenderer>;

}  // namespace Brask
