#pragma once

#include "ui/binding/binders/smart_binder.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

namespace Engine {
class CanvasImage;
class Sprite;
}  // namespace Engine
class IAssetHandle;

/// Loads the sprite that a model names from the content bundles. The old sprite stays until the new one is there, while
/// the same model names another; one of another model goes at once.
class ImageBinderBase : public BraskBinderBase<IImageModel> {
public:
    static void Describe(Fields<ImageBinderBase>& fields);

    bool IsPreparingForDisplay() const override { return m_isPreparingForDisplay && !DontDelayPanel; }
    void Unbind() override;

    UIImageType ImageType = UIImageType::Default;
    bool DontDelayPanel = false;

protected:
    virtual bool HasImageComponent() const = 0;
    virtual void SetImageEnabled(bool isEnabled) = 0;
    virtual void SetImage(const Ref<Engine::Sprite>& sprite) = 0;
    void Refresh() override;

private:
    void OnAssetStatusChange(const Ref<IAssetHandle>& handle);
    void ReleaseRequest();

    Ref<IAssetHandle> m_assetHandle;
    /// The last that was asked for, and the one in the widget.
    String m_activeSpriteName;
    String m_shownSpriteName;
    /// Whose sprite is shown.
    WeakRef<IImageModel> m_shownModel;
    bool m_isPreparingForDisplay = false;
};

/// For a canvas image.
class ImageBinder final : public ImageBinderBase {
protected:
    bool HasImageComponent() const override;
    void SetImageEnabled(bool isEnabled) override;
    void SetImage(const Ref<Engine::Sprite>& sprite) override;
};

/// For a sprite renderer. One that is faded out is not enabled.
class SpriteBinder final : public ImageBinderBase {
protected:
    bool HasImageComponent() const override;
    void SetImageEnabled(bool isEnabled) override;
    void SetImage(const Ref<Engine::Sprite>& sprite) override;
};

/// Fills an image by a value from 0 to 1.
class ImageFillBinder final : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<ImageFillBinder>& fields);

    bool OneMinus = false;
    Ref<Engine::CanvasImage> Image;
    /// The shares at either end that the value does not move through.
    float StartOffset = 0;
    float EndOffset = 0;
    /// The last that was shown.
    float Value = 0;

protected:
    void Refresh() override;
};

/// Shows the PNG or JPEG file that a model names, provided that it lies in the game's data folder.
class LocalImageBinder final : public BraskBinderBase<PrimitiveModel> {
protected:
    void Refresh() override;
};

}  // namespace Brask
