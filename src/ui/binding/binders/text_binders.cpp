/*
 * Turns bound models into displayed text, translated, abbreviated, shortened or decorated as each
 * binder is set up. LocalizingBinder finds the localization service once, translates model strings
 * and refreshes bound binders when the language changes. TextBinderBase::Refresh is the main path:
 * it tries a short number, else builds the text, strips a minus if asked, writes the label and
 * then truncates. An empty optional along this path means there is no text to show yet, and the
 * label keeps what it has. The smaller binders choose a string id, fill a format from several keys
 * or recompute a growing number at intervals.
 */
#include "ui/binding/binders/text_binders.h"

#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/fields.h"
#include "core/format.h"
#include "core/numbers.h"
#include "engine/canvas/canvas_text.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "foundation/time/i_time_provider.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"
#include "ui/presentation/localization/number_util.h"

namespace Brask {
namespace {

/// What stands between the first two double quotes.
std::optional<std::string_view> QuotedPart(std::string_view text) {
    const size_t open = text.find('"');
    // Starting two past the first quote means the part has at least one character: id="ab" gives
    // ab, while id="" gives nothing.
    const size_t close = open == String::npos ? open : text.find('"', open + 2);
    if (close == String::npos) return std::nullopt;
    return text.substr(open + 1, close - open - 1);
}

}  // namespace

Ref<ILocalizationService> LocalizingBinder::Localization() {
    // The service is held weakly, so the subscriptions below are made once for each service found,
    // not on each call. If it goes away, the next call looks for another.
    if (auto known = m_localizationService.Lock()) return known;
    const auto service = FetchService<ILocalizationService>();
    if (!service) return nullptr;
    m_localizationService = service;
    m_subscriptions.Add(service->LocalizationChanged, Brask::Bind(this, &LocalizingBinder::OnLocalizationChanged));
    m_subscriptions.Add(service->LocalizationRefreshed, Brask::Bind(this, &LocalizingBinder::OnLocalizationRefreshed));
    return service;
}

// Needs a bound model. Plain text is returned without the service; an id gives nothing until the
// service is ready, and callers then keep their old text.
std::optional<String> LocalizingBinder::LocalizedText() {
    const auto model = DataContext();
    if (!model->DoesStringRequireLocalization()) return model->AsString();
    const auto localization = Localization();
    if (!localization || !localization->IsReady()) return std::nullopt;
    return localization->Translate(model->AsString());
}

Values LocalizingBinder::LocalizedParameters(const ILocalizationService& localization) const {
    Values parameters;
    for (int i = 0; i < BindableCount(); ++i) {
        const auto model = DataContext(i);
        // A missing model still takes its place as an empty text, so later placeholders keep their
        // numbers: A, none, C becomes "A", "", "C".
        const String text = model ? model->AsString() : "";
        const bool isId = model && model->DoesStringRequireLocalization();
        parameters.emplace_back(isId ? localization.Translate(text) : text);
    }
    return parameters;
}

void LocalizingBinder::OnDestroy() {
    SmartBinderBase::OnDestroy();
    m_subscriptions.Clear();
}

void LocalizingBinder::OnLocalizationChanged(const String& /*locale*/) {
    // An unbound binder can wait, because binding refreshes it in the new language anyway.
    if (IsBound()) Refresh();
}

void TextBinderBase::Describe(Fields<TextBinderBase>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("IsBindingAParameter", &TextBinderBase::IsBindingAParameter)
        .Add("BaseStringId", &TextBinderBase::BaseStringId)
        .Add("NumberTruncateType", &TextBinderBase::NumberTruncateType)
        .Add("TruncateType", &TextBinderBase::TruncateType)
        .Add("TruncatePrefix", &TextBinderBase::TruncatePrefix)
        .Add("ShowsMagnitude", &TextBinderBase::ShowsMagnitude);
}

void TextBinderBase::SetStringId(const String& stringId) {
    if (stringId == BaseStringId) return;
    BaseStringId = stringId;
    if (IsBound()) Refresh();
}

void TextBinderBase::SetText(const String& text) {
    m_label->SetText(text);
}

float TextBinderBase::GetMaxWidth() const {
    const auto rect = Engine::RectTransform::Of(GetSceneObject());
    // A negative width means there is no limit to measure against, unlike zero, which means no
    // room at all.
    return rect ? rect->Size().x : -1;
}

void TextBinderBase::TruncateText() {
    const float maxWidth = GetMaxWidth();
    if (maxWidth <= 0) {
        if (Approximately(maxWidth, 0)) SetText("");
        return;
    }
    const String full = m_label->Text();
    String kept = full;
    // The whole text is measured first without TruncatePrefix, so text that fits stays untouched.
    // After that each round cuts from the end and measures with TruncatePrefix appended. By words,
    // "one two three" is tried as "one two" and then as "one", each with it added.
    for (String candidate = full; !kept.IsNullOrEmpty() && m_label->MeasureWidth(candidate) > maxWidth;) {
        const size_t cut = TruncateType == TruncateTypeEnum::Word ? kept.FindLast(" ") : kept.Size() - 1;
        // A single word has no space left to cut at, so it stays whole even if it is too wide.
        if (cut == String::npos) break;
        kept = kept.Substring(0, cut);
        candidate = kept + TruncatePrefix;
    }
    if (kept != full) SetText(kept + TruncatePrefix);
}

void TextBinderBase::LetWidgetTruncate() {
    m_label->SetWordWrap(false);
    m_label->SetOverflow(Engine::TextOverflow::Truncate);
}

void TextBinderBase::Refresh() {
    if (!m_label) return;
    // An abbreviation that is not possible, such as for a text that is no number, falls back to
    // the ordinary text.
    auto text = NumberTruncateType == TruncateNumberType::None ? std::nullopt : AbbreviateNumber();
    if (!text) text = BuildText();
    // The minus goes only if the whole text reads as a number: "-5" becomes "5", but "-abc" stays.
    if (text && ShowsMagnitude && text->StartsWith("-") && TryParseDouble(*text)) text = text->Substring(1);
    if (text) SetText(*text);
    // Also runs when no new text was set, and then shortens what the label already shows.
    if (TruncateType != TruncateTypeEnum::None) TruncateText();
}

void TextBinderBase::OnWake() {
    // A label assigned beforehand wins over the one on this object.
    if (!m_label) m_label = GetComponent<Engine::TextWidget>();
    SmartBinderBase::OnWake();
}

std::optional<String> TextBinderBase::BuildText() {
    // Several keys make no text by themselves; they need BaseStringId as the format to go into.
    if (!IsBindingAParameter) return UseMultipleDataKeys ? std::nullopt : LocalizedText();
    const auto localization = Localization();
    if (!localization) return std::nullopt;
    if (UseMultipleDataKeys) return localization->Translate(BaseStringId, LocalizedParameters(*localization));
    // The model's own string is translated first, and the result becomes the single parameter of
    // BaseStringId.
    const auto text = LocalizedText();
    if (!text) return std::nullopt;
    return localization->Translate(BaseStringId, {*text});
}

std::optional<String> TextBinderBase::AbbreviateNumber() {
    const auto localization = Localization();
    const auto model = DataContext();
    const auto number = localization && model ? TryParseDouble(model->AsString()) : std::nullopt;
    if (!number) return std::nullopt;
    switch (NumberTruncateType) {
        case TruncateNumberType::To4Digits: return NumberUtil::TruncateTo4Digits(*number, *localization);
        case TruncateNumberType::To7Digits: return NumberUtil::TruncateTo7Digits(*number, *localization);
        case TruncateNumberType::To9Digits: return NumberUtil::TruncateTo9Digits(*number, *localization);
        // Refresh does not call this for None, so only a value without a case of its own gets
        // here.
        default: throw OutOfRangeError("Unhandled TruncateNumberType");
    }
}

void WorldTextBinder::Describe(Fields<WorldTextBinder>& fields) {
    fields.Base<TextBinderBase>()
        .Add("MaxWidth", &WorldTextBinder::MaxWidth)
        .Add("TextController", &WorldTextBinder::m_textController);
}

void WorldTextBinder::SetText(const String& text) {
    // Unchanged text returns early, so the controller is notified only of real changes.
    if (text == m_label->Text()) return;
    m_label->SetText(text);
    if (m_textController) m_textController->OnTextChanged();
}

void RichTextCanvasBinder::Describe(Fields<RichTextCanvasBinder>& fields) {
    fields.Base<TextBinderBase>()
        .Add("Label", &RichTextCanvasBinder::m_label)
        .Add("TextDelegate", &RichTextCanvasBinder::m_textDelegate);
}

void RichTextCanvasBinder::SetText(const String& text) {
    m_label->SetText(m_textDelegate ? m_textDelegate->ProcessText(text) : text);
}

void RichTextCanvasHyperlinkDelegate::Describe(Fields<RichTextCanvasHyperlinkDelegate>& fields) {
    using Self = RichTextCanvasHyperlinkDelegate;
    fields.Base<Component>()
        .Add("RichText", &Self::m_richText)
        .Add("ApplyUnderline", &Self::ApplyUnderline)
        .Add("ApplyLinkColor", &Self::ApplyLinkColor)
        .Add("LinkColor", &Self::LinkColor)
        .Add("ApplyLinkSprite", &Self::ApplyLinkSprite)
        .Add("ApplyLinkSpriteTint", &Self::ApplyLinkSpriteTint)
        .Add("LinkSpriteName", &Self::LinkSpriteName);
}

// Copies the text and decorates what stands inside links whose id the navigation service knows.
// The link tags themselves are kept as they are, so the label can still find the links when
// clicked. Without the service, the text comes back unchanged.
String RichTextCanvasHyperlinkDelegate::ProcessText(const String& text) {
    if (!text.Contains("<link")) return text;
    const auto flows = BraskBinderUtils::FetchService<INavigationFlowService>(GetSceneObject());
    if (!flows) return text;

    String result = "";
    std::string_view rest = text;
    while (true) {
        const size_t tag = rest.find("<link");
        const size_t tagEnd = rest.find('>', tag);
        const size_t close = rest.find("</link>", tagEnd);
        // A failed search passes its npos on to the next, so this one check covers a missing link,
        // an unfinished tag and a missing end. What is left is copied as it stands.
        if (close == String::npos) return result + rest;

        // Only the opening tag is searched, so quotes in the link's text are not taken for its id.
        const auto id = QuotedPart(rest.substr(tag, tagEnd - tag));
        const auto link = id ? flows->GetLinkData(*id) : std::nullopt;
        const std::string_view linkText = rest.substr(tagEnd + 1, close - tagEnd - 1);
        result += rest.substr(0, tagEnd + 1);
        result += link ? Decorate(linkText, link->isExternal) : String(linkText);
        // The closing tag stays at the front of the rest and is copied in the next round, together
        // with the text up to the next link.
        rest.remove_prefix(close);
    }
}

String RichTextCanvasHyperlinkDelegate::Decorate(std::string_view linkText, bool isExternal) const {
    String text = linkText;
    if (ApplyUnderline) text = fmt::format("<u>{}</u>", text);
    // The sprite is added after the underline has been closed, so it is not underlined. The colour
    // below goes round both.
    if (ApplyLinkSprite && isExternal) {
        text += fmt::format("<sprite name=\"{}\"{}>", LinkSpriteName, ApplyLinkSpriteTint ? " tint=\"1\"" : "");
    }
    // The format brings its own hash sign, so one that comes with the hex text is removed first.
    if (ApplyLinkColor) text = fmt::format("<color=#{}>{}</color>", TrimStart(LinkColor.ToHex(false), "#"), text);
    return text;
}

void RichTextCanvasHyperlinkDelegate::OnPointerClick(const Engine::PointerEvent& event) {
    // Without an assigned label, the text on this object is used. A click beside a link does
    // nothing.
    const auto label = m_richText ? m_richText : GetComponent<Engine::CanvasText>();
    const auto link = label ? label->LinkAt(event.Position) : std::nullopt;
    if (!link) return;
    if (const auto flows = BraskBinderUtils::FetchService<INavigationFlowService>(GetSceneObject())) flows->Goto(*link);
}

void GenericStringBinder::Refresh() {
    // While the text cannot be translated yet, the last value is kept. Listeners are called in
    // either case, even if the value is the same.
    StringValue = LocalizedText().value_or(StringValue);
    StringValueChanged.Raise(StringValue);
}

void MultiKeysFormattedLabelBinder::Describe(Fields<MultiKeysFormattedLabelBinder>& fields) {
    fields.Base<SmartBinderBase>().Add("BaseStringId", &MultiKeysFormattedLabelBinder::BaseStringId);
}

void MultiKeysFormattedLabelBinder::OnWake() {
    // Must be set before the base's OnWake, which counts the keys to make the bindables: with
    // three keys in the list, the single-key mode would make only one.
    UseMultipleDataKeys = true;
    SmartBinderBase::OnWake();
}

void MultiKeysFormattedLabelBinder::Refresh() {
    const auto localization = Localization();
    const auto label = GetComponent<Engine::TextWidget>();
    if (localization && label)
        localization->TranslateAndAssign(*label, BaseStringId, LocalizedParameters(*localization));
}

void BoolStringIdLabelBinder::Describe(Fields<BoolStringIdLabelBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("TrueId", &BoolStringIdLabelBinder::TrueId)
        .Add("FalseId", &BoolStringIdLabelBinder::FalseId);
}

void BoolStringIdLabelBinder::Refresh() {
    const auto localizer = GetComponent<ILabelLocalizer>();
    if (localizer) localizer->SetStringId(DataContext()->AsBool() ? TrueId : FalseId);
}

void FactionStringIdLabelLocalizer::Describe(Fields<FactionStringIdLabelLocalizer>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("DominionStringId", &FactionStringIdLabelLocalizer::DominionStringId)
        .Add("CommonwealthStringId", &FactionStringIdLabelLocalizer::CommonwealthStringId);
}

void FactionStringIdLabelLocalizer::Refresh() {
    // The value "Insurgency" selects CommonwealthStringId. A value other than the two below leaves
    // the label as it was.
    const String faction = DataContext()->AsString();
    if (faction == "Dominion") GetComponent<LabelLocalizer>()->SetStringId(DominionStringId);
    if (faction == "Insurgency") GetComponent<LabelLocalizer>()->SetStringId(CommonwealthStringId);
}

void LinearGrowthNumberBinder::Describe(Fields<LinearGrowthNumberBinder>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("UpdateFrequency", &LinearGrowthNumberBinder::UpdateFrequency)
        .Add("Precision", &LinearGrowthNumberBinder::Precision);
}

void LinearGrowthNumberBinder::Refresh() {
    // OnFrame calls this as well, also while no model is bound.
    if (!IsBound()) return;
    const auto label = GetComponent<Engine::TextWidget>();
    const auto clock = FetchService<ITimeProvider>();
    if (!label || !clock) return;
    const auto localization = FetchService<ILocalizationService>();
    // Precision goes into the number format, so 2 gives "n2", and the culture of the current
    // language formats the value.
    label->SetText(FormatValue(DataContext()->CalculateValueAtTime(clock->NowMillis()), fmt::format("n{}", Precision),
                               localization ? localization->CurrentCultureInfo() : Culture::Invariant()));
    // Reached only after the label was written. If the label or the clock is missing, the timer
    // stays run down and OnFrame tries again on the next frame.
    m_updateTimer = UpdateFrequency;
}

void LinearGrowthNumberBinder::OnFrame() {
    // UpdateFrequency is thus the time between two updates, not a rate: a larger value updates the
    // label less often.
    m_updateTimer -= Engine::Time::DeltaTime();
    if (m_updateTimer <= 0) Refresh();
}

}  // namespace Brask
