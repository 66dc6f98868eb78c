/*
 * Puts sprites into canvas images and sprite renderers, and sets fill amounts. For bundle sprites,
 * Refresh requests the asset by name and OnAssetStatusChange shows it once loaded; subclasses
 * supply only the widget access. At most one request is held at a time, and ReleaseRequest gives
 * it up before another is made. Local files skip all this and are decoded at once.
 */
#include "ui/binding/binders/image_binders.h"

#include "contracts/boot/i_asset_bundle_manager.h"
#include "core/fields.h"
#include "core/files.h"
#include "engine/canvas/canvas_image.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"

namespace Brask {
namespace {

/// With links resolved; nothing for a missing file, or one that lies elsewhere.
std::optional<Path> FindInDataFolder(const String& name) {
    std::error_code error;
    const Path root = std::filesystem::canonical(DataFolder(), error);
    if (error) return std::nullopt;
    // Both paths are resolved before they are compared, so a link or a ".." counts by where it
    // ends. An absolute name replaces the root in this join and is judged by the same check.
    const Path file = std::filesystem::canonical(root / name.Str(), error);
    if (error || !StaysInside(file.lexically_relative(root).string()) || !FileExists(file)) return std::nullopt;
    return file;
}

}  // namespace

void ImageBinderBase::Describe(Fields<ImageBinderBase>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("ImageType", &ImageBinderBase::ImageType)
        .Add("DontDelayPanel", &ImageBinderBase::DontDelayPanel);
}

void ImageBinderBase::Unbind() {
    ReleaseRequest();
    SmartBinderBase::Unbind();
}

void ImageBinderBase::Refresh() {
    if (!HasImageComponent()) return;
    const String name = DataContext()->GetImageName(ImageType);
    // The same sprite is already on its way, so the request is kept.
    if (name == m_activeSpriteName && m_isPreparingForDisplay) return;
    ReleaseRequest();
    if (name.IsNullOrEmpty() || m_activeSpriteName.IsNullOrEmpty()) {
        SetImageEnabled(false);
        m_shownSpriteName = "";
    }
    m_activeSpriteName = name;
    // If A is shown, B is requested and the model returns to A before B arrives, the request for B
    // has been dropped and A simply stays.
    if (name == m_shownSpriteName) return;

    m_assetHandle = Services()->GetProvider<IAssetBundleManager>()->RequestAsset<Engine::Sprite>(name);
    // Set before subscribing, since a callback made during the subscription would clear it.
    m_isPreparingForDisplay = true;
    // The temporary Ref keeps the handle alive through the call, as a callback may end in
    // ReleaseRequest, which empties the member.
    Ref(m_assetHandle)->AddOnStatusChange(Brask::Bind(this, &ImageBinderBase::OnAssetStatusChange));
    // The picture of another model, such as the item that a list's row showed before, is no picture of this one.
    if (m_isPreparingForDisplay && m_shownModel.Lock() != DataContext()) {
        SetImageEnabled(false);
        m_shownSpriteName = "";
    }
}

void ImageBinderBase::OnAssetStatusChange(const Ref<IAssetHandle>& handle) {
    if (handle != m_assetHandle) throw InvalidOperationError("Given asset handle does not match own handle.");
    if (handle->Status() == AssetStatus::Loading) return;
    m_isPreparingForDisplay = false;
    // A failed load no longer holds up the display and leaves the widget as it is.
    if (handle->Status() != AssetStatus::Loaded) return;

    if (const auto sprite = handle->Asset().As<Engine::Sprite>()) SetImage(sprite);
    m_shownSpriteName = m_activeSpriteName;
    m_shownModel = DataContext();
    ReleaseRequest();
    SetImageEnabled(true);
}

void ImageBinderBase::ReleaseRequest() {
    m_isPreparingForDisplay = false;
    // Emptying the member first makes repeated calls harmless.
    const auto handle = std::exchange(m_assetHandle, nullptr);
    if (!handle) return;
    handle->RemoveOnStatusChange(Brask::Bind(this, &ImageBinderBase::OnAssetStatusChange));
    // FetchService gives null where GetProvider would throw, so releasing also works when the
    // bundle manager is no longer available.
    if (const auto assets = FetchService<IAssetBundleManager>()) assets->ReleaseAssetHandle(handle);
}

bool ImageBinder::HasImageComponent() const {
    return GetComponent<Engine::CanvasImage>() != nullptr;
}

void ImageBinder::SetImageEnabled(bool isEnabled) {
    GetComponent<Engine::CanvasImage>()->SetEnabled(isEnabled);
}

void ImageBinder::SetImage(const Ref<Engine::Sprite>& sprite) {
    GetComponent<Engine::CanvasImage>()->SetSprite(sprite);
}

bool SpriteBinder::HasImageComponent() const {
    return GetComponent<Engine::SpriteRenderer>() != nullptr;
}

void SpriteBinder::SetImageEnabled(bool isEnabled) {
    constexpr float LeastVisibleAlpha = 0.000390625f;
    const auto renderer = GetComponent<Engine::SpriteRenderer>();
    // Disabling always goes through, but enabling is ignored while the colour's alpha is below the
    // threshold.
    if (!isEnabled || renderer->GetColor().A >= LeastVisibleAlpha) renderer->SetEnabled(isEnabled);
}

void SpriteBinder::SetImage(const Ref<Engine::Sprite>& sprite) {
    GetComponent<Engine::SpriteRenderer>()->SetSprite(sprite);
    const auto controller = GetComponent<CanvaslessUISpriteController>();
    // The scale is updated only after the new sprite is in place.
    if (controller && controller->Enabled()) controller->UpdateScale();
}

void ImageFillBinder::Describe(Fields<ImageFillBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("OneMinus", &ImageFillBinder::OneMinus)
        .Add("Image", &ImageFillBinder::Image)
        .Add("StartOffset", &ImageFillBinder::StartOffset)
        .Add("EndOffset", &ImageFillBinder::EndOffset);
}

void ImageFillBinder::Refresh() {
    Value = DataContext()->AsFloat();
    // The value moves through what the offsets leave over. With offsets 0.1 and 0.2, a value of
    // 0.5 fills 0.1 + 0.5 * 0.7 = 0.45.
    Image->SetFillAmount(StartOffset + (OneMinus ? 1 - Value : Value) * (1 - EndOffset - StartOffset));
}

void LocalImageBinder::Refresh() {
    const auto file = FindInDataFolder(DataContext()->AsString());
    // The former picture stays when no file is found.
    if (!file) return;
    const auto sprite = Make<Engine::Sprite>(Engine::Texture::Decode(ReadFile(*file)), Engine::Rect(), Vector2(0));
    GetComponent<Engine::CanvasImage>()->SetSprite(sprite);
}

}  // namespace Brask
