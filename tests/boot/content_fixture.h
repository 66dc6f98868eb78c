#pragma once

#include "../network/network_fixture.h"
#include "boot/content/asset_bundle_manager.h"
#include "boot/content/download/download_network.h"
#include "boot/content/download/downloader.h"
#include "boot/content/operations/fetch_asset_manifest_operation.h"
#include "core/json.h"
#include "foundation/settings/brask_build_settings.h"
#include "support/packed_content.h"

namespace Brask {

/// The download queue and the bundle manager, against a server that serves the files in `m_files` under "/content/".
class ContentFixture : public NetworkFixture {
protected:
    ContentFixture() {
        const auto& config = BraskClientConfig::Instance().GetConfigData();
        config->DlcServer = m_server.Url("/content/");
        config->FileTrackerDownloadMaxRetries = 3;
        // This value is the last segment of the route in NameManifest, so the two must stay the
        // same.
        BraskDlcSettings::Instance().CLIENT_SECRET = "secret";
        m_downloader = m_services->Register<IDownloader>(
            Make<Downloader>(*ApplicationManager::Instance(), Make<ControlledDownloadNetwork>()));
        Route("/content/*", [this](const DevServer::Request& request) { return Answer(request.Parameters.at("*")); });
        NameManifest("manifest.json");
        // Tests may send requests at once, so construction waits until the network permits them.
        EXPECT_TRUE(Await([&] { return m_network->IsGameServerRequestPermitted(); }));
    }
    // The route handler uses m_files and m_requests, which are destroyed before the base class, so
    // the server stops first.
    ~ContentFixture() override { m_server.Stop(); }

    /// The file's next answers; the last one repeats.
    void Serve(const std::string& path, std::vector<DevServer::Response> answers) {
        // Replaces whatever answers the path still had. The lambda refers to locals, so it must
        // have run before Serve returns.
        m_server.Invoke([&] { m_files[path] = std::move(answers); });
    }
    void Serve(const std::string& path, std::string_view body) { Serve(path, std::vector{Body(body)}); }
    static DevServer::Response Body(std::string_view text) { return DevServer::Response::Text(std::string(text)); }

    void NameManifest(const std::string& name) {
        Route("/assetmanifest/getassetmanifest/{version}/Android/secret", [name](const auto&) {
            return DevServer::Response::Json(Json{{"AssetManifest", name}, {"Commit", "c1"}}.dump());
        });
    }

    /// Packs the content and serves it.
    void Publish(const Map<String, String>& files) {
        m_content = PackedContent::FromFiles(files);
        const Path root = m_content->ServerFolder();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) Serve(entry.path().lexically_relative(root), AsText(ReadFile(entry)));
        }
        // Served last so that it wins over a packed file of the same path; the constructor names
        // this manifest to the client.
        Serve("Android/manifest.json", m_content->Manifest().dump());
    }

    /// The requests for content so far.
    std::vector<std::string> Requests() {
        std::vector<std::string> requests;
        m_server.Invoke([&] { requests = m_requests; });
        return requests;
    }
    int RequestsFor(const std::string& path) { return std::ranges::count(Requests(), path); }

    template <class T>
    Ref<T> Finish(Ref<T> operation) {
        // Only waits, and returns the operation even if the wait fails, so callers start it where
        // needed and check its result.
        EXPECT_TRUE(Await([&] { return operation->IsFinished(); }));
        return operation;
    }
    static String Location() { return BraskClientConfig::Instance().DlcPlatformUrl(); }
    Ref<FetchAssetManifestOperation> FetchManifest() {
        return Finish(FetchAssetManifestOperation::Create(*m_services, *m_downloader, Location(), {"hd", "en-us"}));
    }

    /// What each start of the client does.
    void SetUpBundles() {
        const auto fetch = FetchManifest();
        ASSERT_TRUE(fetch->Succeeded()) << fetch->Exception()->Message();
        m_bundles->Initialize(ApplicationManager::Instance(), m_downloader, Location(), fetch->ManifestInstance,
                              m_services->GetProvider<IErrorHandlerService>());
    }

    Ref<Downloader> m_downloader;
    Ref<AssetBundleManager> m_bundles = m_services->Register<IAssetBundleManager>(Make<AssetBundleManager>());
    std::unique_ptr<PackedContent> m_content;

private:
    DevServer::Response Answer(const std::string& path) {
        // Logged before the lookup, so requests that end in 404 count too.
        m_requests.push_back(path);
        auto& answers = m_files[path];
        if (answers.empty()) return DevServer::Response::Text("missing", 404);
        const auto answer = answers.front();
        // With answers A and B, the first request gets A and leaves only B, which then answers
        // every later request.
        if (answers.size() > 1) answers.erase(answers.begin());
        return answer;
    }

    std::map<std::string, std::vector<DevServer::Response>> m_files;
    std::vector<std::string> m_requests;
};

}  // namespace Brask
