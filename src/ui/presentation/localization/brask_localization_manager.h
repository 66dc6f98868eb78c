#pragma once

#include "contracts/ui/i_localization_service.h"
#include "ui/presentation/localization/localization_manager.h"
#include "ui/presentation/localization/localized_text_table.h"

namespace Brask {

class IAssetBundleManager;
class IServiceContext;
namespace Engine {
class TextAsset;
}

/// The game's localization service. It loads a language's built-in bootstrap file and, once the content bundles are
/// available, the files that they hold for it.
///
/// A file that is missing or malformed puts it into the state `Error`, which lasts until a language is loaded again or
/// `SetIsDlcAvailable` is called.
class BraskLocalizationManager final : public LocalizationManager, public ILocalizationService {
public:
    static constexpr std::string_view LOC_FILE_PREFIX_BOOTSTRAP = "Bootstrap";
    static constexpr std::string_view RESOURCE_LOC_PATH = "Languages/";

    /// "en-US" for a language without files of its own.
    static String GetLanguageFolderName(Language language);
    /// Reads a language file; `assetName` names it in the error of a malformed one.
    static TextsById ConvertLocBytesToDictionary(ByteSpan bytes, std::string_view assetName);
    /// Reads one JSON object of ids and texts.
    static TextsById ConvertJsonTextToDictionary(std::string_view text);

    explicit BraskLocalizationManager(IServiceContext& services);

    bool IsReady() const override { return m_currentManagerState == LocalizationManagerState::Ready; }
    bool HasStringsAvailable() const override { return !m_localizedTextTable.IsEmpty(); }
    const std::vector<Language>& SupportedLanguages() const override;
    bool IsLanguageSupported(Language language) const override { return Contains(SupportedLanguages(), language); }
    bool IsDlcAvailable() const override { return m_isDlcAvailable; }
    void SetIsDlcAvailable(bool isAvailable) override;

    LocalizationManagerState CurrentManagerState() const { return m_currentManagerState; }
    Brask::LocalizedTextTable& LocalizedTextTable() { return m_localizedTextTable; }
    bool IsWaitingForDLCFileLoad() const { return !m_loadingLocFiles.empty(); }
    /// Merges one file of the content bundles.
    void LoadDLCLanguageFile(const String& filename);

private:
    enum class BootstrapFile { Done, Waiting, Failed };

    const Culture& DefaultCulture() const override { return m_defaultCulture; }
    String GetLocalizedString(std::string_view stringId, const Values& parameters) const override;
    void LoadLanguage(Language language) override;

    void LoadBootstrapFile();
    void LoadDLCLanguages();
    void OnContentFileLoaded(const String& name, const Ref<Engine::TextAsset>& file);
    /// False, with a line in the log, for a missing or malformed file.
    bool LoadLanguageFromFile(const String& name, const Ref<Engine::TextAsset>& file);
    void CheckIfLoadComplete();
    void SetCurrentManagerState(LocalizationManagerState state);
    Ref<IAssetBundleManager> Bundles() const;

    WeakRef<IServiceContext> m_serviceContext;
    Culture m_defaultCulture = Culture::FromName("en-US");
    Brask::LocalizedTextTable m_localizedTextTable;
    LocalizationManagerState m_currentManagerState = LocalizationManagerState::Initial;
    BootstrapFile m_bootstrapFile = BootstrapFile::Done;
    /// Content files that are not merged yet; one that failed stays here.
    std::vector<String> m_loadingLocFiles;
    // The loads so far, so that a file that arrives for an abandoned one is dropped.
    int m_bootstrapLoads = 0;
    int m_contentLoads = 0;
    bool m_isDlcAvailable = false;
};

}  // namespace Brask
