// The purchase sheet of the test store, drawn by the stand-in itself as a phone's store draws its own over the game.

#include "tessel/purchase_sheet.h"

#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_scaler.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/scene/scene_object.h"

namespace Brask::Tessel {

using namespace Engine;

namespace {

/// Above the game's canvases and the lists that their dropdowns open.
constexpr int SheetSortingOrder = 32000;

const Color Shade{0, 0, 0, 0.55f};
const Color Sheet{0.93f, 0.94f, 0.96f};
const Color Ink{0.1f, 0.11f, 0.13f};
const Color Muted{0.38f, 0.4f, 0.45f};
const Color BuyColor{0.1f, 0.45f, 0.85f};
const Color CancelColor{0.82f, 0.84f, 0.88f};

/// A rectangle at `position` from its parent's bottom centre, or stretched over the parent with `size` zero.
Ref<RectTransform> Place(String name, const Ref<SceneObject>& parent, const Vector2& position, const Vector2& size) {
    const auto rect = RectTransform::Create(std::move(name), parent);
    if (size == Vector2(0)) {
        rect->SetAnchorMin(Vector2(0));
        rect->SetAnchorMax(Vector2(1));
        rect->SetSizeDelta(Vector2(0));
        return rect;
    }
    rect->SetAnchorMin(Vector2(0.5f, 0));
    rect->SetAnchorMax(Vector2(0.5f, 0));
    rect->SetPivot(Vector2(0.5f, 0));
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

void Write(const Ref<SceneObject>& parent, String name, std::string_view text, const Vector2& position, float height,
           float size, const Color& color, FontStyle style = FontStyle::Normal) {
    const auto label =
        Place(std::move(name), parent, position, {560, height})->GetSceneObject()->AddComponent<CanvasText>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetFontStyle(style);
    label->SetTextColor(color);
    label->SetAlignment(Alignment::MiddleLeft);
    label->SetWordWrap(true);
    label->SetRaycastTarget(false);
}

Ref<Button> AddButton(const Ref<SceneObject>& parent, String name, std::string_view caption, float x,
                      const Color& color, const Color& ink) {
    const auto object = Place(std::move(name), parent, {x, 24}, {272, 56})->GetSceneObject();
    object->AddComponent<CanvasImage>()->SetColor(color);
    const auto button = object->AddComponent<Button>();
    const auto label = Place("Label", object, {}, Vector2(0))->GetSceneObject()->AddComponent<CanvasText>();
    label->SetText(caption);
    label->SetFontSize(24);
    label->SetFontStyle(FontStyle::Bold);
    label->SetTextColor(ink);
    label->SetAlignment(Alignment::MiddleCenter);
    label->SetRaycastTarget(false);
    return button;
}

void Show(const PurchaseQuestion& question, const std::function<void(bool)>& answer) {
    const auto root = RectTransform::Create("TesselPurchaseSheet")->GetSceneObject();
    root->KeepAcrossSceneLoads();
    const auto canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(SheetSortingOrder);
    const auto scaler = root->AddComponent<CanvasScaler>();
    scaler->ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    scaler->MatchWidthOrHeight = 1;

    // Answered once: the sheet goes with the first tap that answers it.
    const auto answered = std::make_shared<bool>(false);
    const auto reply = [sheet = WeakRef(root), answer, answered](bool buy) {
        if (std::exchange(*answered, true)) return;
        if (const auto shown = sheet.Lock()) Destroy(shown);
        answer(buy);
    };

    // The game shows dimmed behind it and takes no tap; a tap there backs out, as beside a phone's sheet.
    const auto shade = Place("Shade", root, {}, Vector2(0))->GetSceneObject();
    shade->AddComponent<CanvasImage>()->SetColor(Shade);
    shade->AddComponent<Button>()->Clicked.Add([reply] { reply(false); });

    const auto sheet = Place("Sheet", root, {0, 0}, {640, 300})->GetSceneObject();
    sheet->AddComponent<CanvasImage>()->SetColor(Sheet);
    Write(sheet, "Store", "Test store", {0, 256}, 32, 18, Muted);
    Write(sheet, "Title", question.Title.View(), {0, 210}, 44, 30, Ink, FontStyle::Bold);
    Write(sheet, "Description", question.Description.View(), {0, 170}, 40, 20, Muted);
    Write(sheet, "Price", question.Price.View(), {0, 110}, 56, 34, Ink, FontStyle::Bold);
    AddButton(sheet, "CancelButton", "Cancel", -144, CancelColor, Ink)->Clicked.Add([reply] { reply(false); });
    AddButton(sheet, "BuyButton", "Buy", 144, BuyColor, Color::White)->Clicked.Add([reply] { reply(true); });
}

}  // namespace

void AskToBuy(PurchaseQuestion question, std::function<void(bool)> answer) {
    MainThreadQueue::Instance()->Post(
        [question = std::move(question), answer = std::move(answer)] { Show(question, answer); });
}

}  // namespace Brask::Tessel
