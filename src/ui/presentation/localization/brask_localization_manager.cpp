/*
 * Loads a language from two sides, a bootstrap file in the built-in resources and files in the
 * content bundles, and merges both into one text table. `LoadLanguage` empties the table and
 * starts both sides. Each file that arrives is merged, and `CheckIfLoadComplete` then announces
 * `Ready` if nothing is outstanding. Both sides number their loads, and a callback whose number is
 * out of date does nothing. Files merge in order of arrival, so for an id that two files share,
 * the later one wins.
 */
#include "ui/presentation/localization/brask_localization_manager.h"

#include "boot/content/fetch_asset.h"
#include "core/engine_log.h"
#include "core/json.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "foundation/service_context.h"

namespace Brask {

using Engine::TextAsset;

String BraskLocalizationManager::GetLanguageFolderName(Language language) {
    using enum Language;
    // Any other language, Arabic for example, uses the English folder.
    const bool hasFiles = language == French || language == Italian || language == German || language == Spanish;
    return LocalizationHelpers::GetLocaleForLanguage(hasFiles ? language : English);
}

TextsById BraskLocalizationManager::ConvertLocBytesToDictionary(ByteSpan bytes, std::string_view assetName) {
    try {
        return BinaryLocFileSerializer::DeserializeDictionary(bytes);
    } catch (const FormatError& error) {
        throw FormatError(fmt::format("{}: {}", assetName, error.what()));
    }
}

TextsById BraskLocalizationManager::ConvertJsonTextToDictionary(std::string_view text) {
    const Json json = ParseJson(text);
    if (!json.is_object()) throw JsonError("A language text must be one JSON object.");
    TextsById texts;
    // A value that is not a string is kept as its JSON text, so the number 5 becomes "5".
    for (const auto& [id, value] : json.items())
        texts.Set(id, value.is_string() ? value.get<String>() : PrintJson(value));
    return texts;
}

BraskLocalizationManager::BraskLocalizationManager(IServiceContext& services) : m_serviceContext(&services) {}

const std::vector<Language>& BraskLocalizationManager::SupportedLanguages() const {
    static const std::vector<Language> languages{Language::English};
    return languages;
}

void BraskLocalizationManager::SetIsDlcAvailable(bool isAvailable) {
    m_isDlcAvailable = isAvailable;
    if (!isAvailable && m_currentManagerState != LocalizationManagerState::Error) return;
    SetCurrentManagerState(LocalizationManagerState::Loading);
    if (!isAvailable) return;
    // A bootstrap file that is still on its way is left alone, as its own callback will finish the
    // load. A failed one must be requested again, or `CheckIfLoadComplete` could never pass.
    if (m_bootstrapFile == BootstrapFile::Failed) LoadBootstrapFile();
    LoadDLCLanguages();
}

String BraskLocalizationManager::GetLocalizedString(std::string_view stringId, const Values& parameters) const {
    // The table answers an unknown id with the id itself, so without this check raw ids would show
    // before the first file is merged.
    return HasStringsAvailable() ? m_localizedTextTable.Translate(stringId, parameters) : "";
}

// The parameter is not needed: `SetCurrentLanguage` has already stored the language, and the
// folder is taken from `CurrentLanguage()`.
void BraskLocalizationManager::LoadLanguage(Language) {
    SetCurrentManagerState(LocalizationManagerState::Loading);
    m_localizedTextTable.Clear();
    // This must come before the content files. It marks the bootstrap file as `Waiting`; with a
    // `Done` left from the last language and no content files, the next call would announce
    // `Ready` for an empty table.
    LoadBootstrapFile();
    LoadDLCLanguages();
}

void BraskLocalizationManager::LoadBootstrapFile() {
    const String folder = GetLanguageFolderName(CurrentLanguage());
    // For English this gives "Languages/en-US/en-US_Bootstrap".
    const String name = fmt::format("{0}{1}/{1}_{2}", RESOURCE_LOC_PATH, folder, LOC_FILE_PREFIX_BOOTSTRAP);
    m_bootstrapFile = BootstrapFile::Waiting;
    auto request = Engine::Resources::LoadAsync<TextAsset>(name);
    // The request holds this callback, so the callback refers back to it only weakly; a strong
    // reference would keep both alive.
    request->Completed.Add([self = Ref(this), request = WeakRef(request), name, load = ++m_bootstrapLoads] {
        if (load != self->m_bootstrapLoads) return;
        const bool isMerged = self->LoadLanguageFromFile(name, request->Result().As<TextAsset>());
        self->m_bootstrapFile = isMerged ? BootstrapFile::Done : BootstrapFile::Failed;
        isMerged ? self->CheckIfLoadComplete() : self->SetCurrentManagerState(LocalizationManagerState::Error);
    });
}

void BraskLocalizationManager::LoadDLCLanguages() {
    ++m_contentLoads;
    m_loadingLocFiles.clear();
    if (m_isDlcAvailable) m_loadingLocFiles = Bundles()->FindAssets(GetLanguageFolderName(CurrentLanguage()));
    if (m_loadingLocFiles.empty()) return CheckIfLoadComplete();
    // The loop runs over a copy, because a fetch that ends at once removes its name from the list.
    // The list is complete before the first fetch, so an early file cannot pass for the last one.
    for (const String& name : std::vector(m_loadingLocFiles)) LoadDLCLanguageFile(name);
}

void BraskLocalizationManager::LoadDLCLanguageFile(const String& filename) {
    if (!Bundles()->IsAssetAccessible(filename)) {
        EngineLog::Error(
            fmt::format("Error loading language files: \"{0}\" isn't in a bundle.  Is your DLC up to date?", filename));
        return SetCurrentManagerState(LocalizationManagerState::Error);
    }
    FetchAsset<TextAsset>(*Bundles(), filename,
                          [self = Ref(this), filename, load = m_contentLoads](const Ref<TextAsset>& file) {
                              if (load == self->m_contentLoads) self->OnContentFileLoaded(filename, file);
                          });
}

void BraskLocalizationManager::OnContentFileLoaded(const String& name, const Ref<TextAsset>& file) {
    // The early return leaves the name in the list, which keeps the load from counting as
    // complete.
    if (!LoadLanguageFromFile(name, file)) return SetCurrentManagerState(LocalizationManagerState::Error);
    RemoveFirst(m_loadingLocFiles, name);
    CheckIfLoadComplete();
}

bool BraskLocalizationManager::LoadLanguageFromFile(const String& name, const Ref<TextAsset>& file) {
    return CatchAndLog("Localization", [&] {
        // Thrown inside the guarded block, so that a missing file is logged in the same way as a
        // malformed one.
        if (!file) throw IoError(fmt::format("{}: the language file could not be loaded.", name));
        m_localizedTextTable.AddTable(ConvertLocBytesToDictionary(file->Data(), name));
    });
}

void BraskLocalizationManager::CheckIfLoadComplete() {
    if (m_bootstrapFile != BootstrapFile::Done || IsWaitingForDLCFileLoad()) return;
    if (m_currentManagerState == LocalizationManagerState::Error) return;
    // The state comes first, since text localizers that hear of the change skip their update
    // unless `IsReady()` is true.
    SetCurrentManagerState(LocalizationManagerState::Ready);
    OnLocalizationChanged();
}

void BraskLocalizationManager::SetCurrentManagerState(LocalizationManagerState state) {
    // The new state is stored before the event, so listeners already read it; setting the same
    // state again raises nothing.
    if (std::exchange(m_currentManagerState, state) != state) OnStateChanged.Raise(state);
}

Ref<IAssetBundleManager> BraskLocalizationManager::Bundles() const {
    return m_serviceContext->GetProvider<IAssetBundleManager>();
}

}  // namespace Brask
