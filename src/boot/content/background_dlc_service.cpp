#include "boot/content/background_dlc_service.h"

#include "boot/content/content_errors.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/operations/request_content_operations.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_downloader.h"
#include "foundation/service_context.h"

namespace Brask {

using namespace AssetBundleConstants::Tags;

BackgroundDLCService::BackgroundDLCService(IServiceContext& services) : m_services(&services) {}

void BackgroundDLCService::Start() {
    StartTags({STARTER_DLC});
}

void BackgroundDLCService::StartTags(const std::vector<String>& tags) {
    const auto bundleManager = m_services->GetProvider<IAssetBundleManager>();
    RequestTaggedDlcBundlesOperation::Create(*bundleManager, tags, DownloadPriority::Background)
        ->OnFailure([services = m_services](const auto&, const auto&) {
            if (services) RaiseBootError(*services.Lock(), DlcUtility::DLC_DOWNLOAD_ERROR);
        });
}

void BackgroundDLCService::PickFTUEFaction(std::string_view faction) {
    StartTags({EqualsIgnoreCase(faction, "Insurgency") ? FTUE_DLC_COMMONWEALTH : FTUE_DLC_DOMINION});
}

}  // namespace Brask
