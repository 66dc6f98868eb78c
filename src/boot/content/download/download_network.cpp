/*
 * Passes the download queue's questions and requests on to the shared `NetworkController`, which
 * is looked up at each call, so nothing is stored here.
 */
#include "boot/content/download/download_network.h"

#include "contracts/boot/i_downloader.h"
#include "engine/net/http.h"
#include "network/connectivity/network_controller.h"
#include "network/http/net_stats.h"
#include "server_api/endpoints/operation.h"

namespace Brask {

bool ControlledDownloadNetwork::DownloadsAllowed() const {
    return NetworkController::Instance()->DownloadsAllowed();
}

bool ControlledDownloadNetwork::RequestAllowed(const Ref<Download>& download) const {
    return NetworkController::Instance()->RequestAllowed(download.Get());
}

void ControlledDownloadNetwork::AskForPermission(const Ref<IDownloader>& downloader) {
    const auto controller = NetworkController::Instance();
    // The queue calls this on every update while waiting downloads are held back, so without the
    // check the question would be repeated each time.
    if (!controller->IsAskingForMobilePermission()) controller->RequestMobileDownloadPermission(downloader);
}

void ControlledDownloadNetwork::Send(const Ref<Engine::HttpRequest>& request) {
    NetStats::RegisterDlcTrafficMonitor(*request);
    NetworkController::Instance()->SendHttpRequest(request);
}

}  // namespace Brask
