#include "boot/content/background_dlc_service.h"

#include "boot/content/content_errors.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/operations/request_content_operations.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_downloader.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_client_logger_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"

namespace Brask {

using namespace AssetBundleConstants::Tags;

namespace {

/// While the boot flow runs, its box offers to start again. Once the game's screens run, the content is not needed yet
/// and the load that needs it fetches it again and says so if that fails; a box there would only send the player back
/// through the loading screen, so the failure goes to the server's log alone.
void ReportFailure(IServiceContext& services) {
    if (!services.TryGetServiceProvider<INavigationService>()) {
        return RaiseBootError(services, DlcUtility::DLC_DOWNLOAD_ERROR);
    }
    const String text = services.GetProvider<ILocalizationService>()->Translate(DlcUtility::DLC_DOWNLOAD_ERROR);
    if (const auto logger = services.TryGetServiceProvider<IClientLoggerService>()) {
        logger->Log(Make<GenericErrorInfo>(ErrorPriority::FollowUp, text, nullptr, true));
    }
}

}  // namespace

const std::vector<String> BackgroundDLCService::StarterDlcTags{STARTER_DLC};
const std::vector<String> BackgroundDLCService::FtueCommonwealthDlcTags{FTUE_DLC_COMMONWEALTH};
const std::vector<String> BackgroundDLCService::FtueDominionDlcTags{FTUE_DLC_DOMINION};

BackgroundDLCService::BackgroundDLCService(IServiceContext& services) : m_services(&services) {}

void BackgroundDLCService::Start() {
    StartTags(StarterDlcTags);
}

void BackgroundDLCService::StartTags(const std::vector<String>& tags) {
    const auto bundleManager = m_services->GetProvider<IAssetBundleManager>();
    RequestTaggedDlcBundlesOperation::Create(*bundleManager, tags, DownloadPriority::Background)
        ->OnFailure([services = m_services](const auto&, const auto&) {
            if (services) ReportFailure(*services.Lock());
        });
}

void BackgroundDLCService::PickFTUEFaction(std::string_view faction) {
    StartTags(EqualsIgnoreCase(faction, "Insurgency") ? FtueCommonwealthDlcTags : FtueDominionDlcTags);
}

}  // namespace Brask
