/*
 * Loads the settings assets on first use and registers, for each type, the names under which its
 * fields are bound. `Instance` keeps the loaded object in a global reference, so later calls reach
 * the same object without loading again. An override changes that shared object in place, and
 * `VariantSpecifiers` reads its current values.
 */
#include "foundation/settings/brask_build_settings.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/assets/resources.h"

namespace Brask {

BraskBuildSettings& BraskBuildSettings::Instance() {
    auto& instance = Global<Ref<BraskBuildSettings>>::Get();
    if (!instance) instance = Engine::Resources::LoadSettings<BraskBuildSettings>("brask_build_settings");
    return *instance;
}

void BraskBuildSettings::Describe(Fields<BraskBuildSettings>& fields) {
    fields.Add("CommitHash", &BraskBuildSettings::CommitHash)
        .Add("TesselSecret", &BraskBuildSettings::TesselSecret)
        .Add("EditorAccessToken", &BraskBuildSettings::EditorAccessToken)
        .Add("SupportTicketSecret", &BraskBuildSettings::SupportTicketSecret)
        .Add("SupportTicketSalt", &BraskBuildSettings::SupportTicketSalt);
}

void DlcVariantSpecifiers::Describe(Fields<DlcVariantSpecifiers>& fields) {
    // Language is bound through its accessors and not to the member, so a value set by this name
    // is lower-cased: "fr-FR" is stored as "fr-fr".
    fields.Add("QualityTierOptions", &DlcVariantSpecifiers::QualityTierOptions)
        .Add("LanguageOptions", &DlcVariantSpecifiers::LanguageOptions)
        .Add("QualityTier", &DlcVariantSpecifiers::QualityTier)
        .Property("Language", &DlcVariantSpecifiers::Language, &DlcVariantSpecifiers::SetLanguage);
}

// Copies the choices and leaves the option lists alone. The language can skip `SetLanguage`, since
// the other object already holds it in lower case.
void DlcVariantSpecifiers::OverrideConfig(const DlcVariantSpecifiers& config) {
    QualityTier = config.QualityTier;
    m_language = config.m_language;
}

BraskDlcSettings& BraskDlcSettings::Instance() {
    auto& instance = Global<Ref<BraskDlcSettings>>::Get();
    if (!instance) {
        EngineLog::Info("Initializing BraskDlcSettings");
        instance = Engine::Resources::LoadSettings<BraskDlcSettings>("brask_dlc_settings");
    }
    return *instance;
}

void BraskDlcSettings::Describe(Fields<BraskDlcSettings>& fields) {
    fields.Add("VariantSpecifiersOverride", &BraskDlcSettings::VariantSpecifiersOverride)
        .Add("ClientSecret", &BraskDlcSettings::CLIENT_SECRET);
}

// Builds a new list on each call, so one fetched before an override keeps the old values. The
// member defaults give {"hd", "en-us"}.
std::vector<String> BraskDlcSettings::VariantSpecifiers() const {
    return {VariantSpecifiersOverride.QualityTier, VariantSpecifiersOverride.Language()};
}

// Takes over the variant choice alone; `CLIENT_SECRET` stays as it was loaded.
void BraskDlcSettings::OverrideConfig(const BraskDlcSettings& config) {
    VariantSpecifiersOverride.OverrideConfig(config.VariantSpecifiersOverride);
}

void LogSettingsContainer::Describe(Fields<LogSettingsContainer>& fields) {
    fields.Add("ExceptionEnabled", &LogSettingsContainer::ExceptionEnabled)
        .Add("ErrorEnabled", &LogSettingsContainer::ErrorEnabled)
        .Add("WarningEnabled", &LogSettingsContainer::WarningEnabled)
        .Add("InfoEnabled", &LogSettingsContainer::InfoEnabled)
        .Add("DebugEnabled", &LogSettingsContainer::DebugEnabled)
        .Add("VerboseEnabled", &LogSettingsContainer::VerboseEnabled);
}

// The map's keys are the group tags that `GetSettings` looks up.
void BraskLogSettings::Describe(Fields<BraskLogSettings>& fields) {
    fields.Add("LogSettings", &BraskLogSettings::LogSettings);
}

}  // namespace Brask
