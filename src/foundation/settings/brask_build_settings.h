#pragma once

#include "core/fields.h"

namespace Brask {

/// What is fixed for one build, from the asset "brask_build_settings".
class BraskBuildSettings final : public Object {
public:
    static constexpr const char* DEFAULT_COMMIT_HASH = "unknown";

    static BraskBuildSettings& Instance();
    static void Describe(Fields<BraskBuildSettings>& fields);

    String CommitHash = DEFAULT_COMMIT_HASH;
    /// The SDK's client secret for anonymous access. Never log it.
    String TesselSecret;
    /// The access token of the canned identity of a run without the SDK.
    String EditorAccessToken;
    /// The pass phrase and the salt (8 bytes, in hexadecimal) shared with the support-ticket page. Never log them.
    String SupportTicketSecret;
    String SupportTicketSalt;
};

/// Which variant of the content to download.
class DlcVariantSpecifiers {
public:
    static void Describe(Fields<DlcVariantSpecifiers>& fields);

    /// In lower case.
    const String& Language() const { return m_language; }
    void SetLanguage(const String& language) { m_language = ToLower(language); }
    void OverrideConfig(const DlcVariantSpecifiers& config);

    std::vector<String> QualityTierOptions = {"hd", "sd"};
    std::vector<String> LanguageOptions = {"en-US", "fr-FR", "it-IT", "de-DE", "es-ES"};
    String QualityTier = "hd";

private:
    String m_language = "en-us";
};

/// The settings of content delivery, from the asset "brask_dlc_settings".
class BraskDlcSettings final : public Object {
public:
    static BraskDlcSettings& Instance();
    static void Describe(Fields<BraskDlcSettings>& fields);

    /// The quality tier, then the language.
    std::vector<String> VariantSpecifiers() const;
    void OverrideConfig(const BraskDlcSettings& config);
    /// Writes the asset back in the content tools; a running client never changes its asset, so it does nothing.
    void SaveToFile() {}

    DlcVariantSpecifiers VariantSpecifiersOverride;
    /// What the content server wants with a request for the asset manifest. Never log it.
    String CLIENT_SECRET;
};

struct LogSettingsContainer {
    static void Describe(Fields<LogSettingsContainer>& fields);

    bool ExceptionEnabled = true;
    bool ErrorEnabled = true;
    bool WarningEnabled = true;
    bool InfoEnabled = true;
    bool DebugEnabled = true;
    bool VerboseEnabled = true;
};

/// The log levels of each log group.
class BraskLogSettings final : public Object {
public:
    static void Describe(Fields<BraskLogSettings>& fields);

    /// Null for a group without an entry.
    const LogSettingsContainer* GetSettings(std::string_view tag) const { return LogSettings.Find(tag); }

    Map<String, LogSettingsContainer> LogSettings;
};

}  // namespace Brask
