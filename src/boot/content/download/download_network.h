#pragma once

#include "boot/content/download/download.h"

namespace Brask {

/// The application's network controller, as the download queue sees it. Downloads count towards the traffic figures.
class ControlledDownloadNetwork final : public IDownloadNetwork {
public:
    bool DownloadsAllowed() const override;
    bool RequestAllowed(const Ref<Download>& download) const override;
    void AskForPermission(const Ref<IDownloader>& downloader) override;
    void Send(const Ref<Engine::HttpRequest>& request) override;
};

}  // namespace Brask
