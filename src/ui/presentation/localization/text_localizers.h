#pragma once

#include "engine/scene/component.h"
#include "foundation/localization/language.h"

namespace Brask {

class ILocalizationService;

/// A component that shows the text of a localization id.
class ILabelLocalizer : public virtual Object {
public:
    virtual void SetStringId(const String& stringId) = 0;
};

/// Keeps the text widget on its object showing the translation of a fixed id.
class TextLocalizerBase : public Engine::Component, public ILabelLocalizer {
public:
    static void Describe(Fields<TextLocalizerBase>& fields);

    void SetStringId(const String& stringId) override;

    String StringId = "";

protected:
    virtual void SetText(const String& stringId, const ILocalizationService& localizationService);
    void OnEnable() override;
    void OnDestroy() override { m_subscriptions.Clear(); }

private:
    void Localize();
    void OnLocalizationChanged(const String& locale);
    void OnLocalizationRefreshed(Language) { OnLocalizationChanged({}); }

    WeakRef<ILocalizationService> m_localizationService;
    Subscriptions m_subscriptions;
    bool m_isTextSet = false;
};

/// For plain canvas text, which the localization manager may rearrange for right-to-left reading.
class LabelLocalizer final : public TextLocalizerBase {
protected:
    void SetText(const String& stringId, const ILocalizationService& localizationService) override;
};

class WorldTextLocalizer final : public TextLocalizerBase {};
class RichTextLocalizer final : public TextLocalizerBase {};
class RichTextCanvasLocalizer final : public TextLocalizerBase {};

}  // namespace Brask
