#include "boot/content/definition_data_loader.h"
#include "boot/content/packages/data_package.h"
#include "boot/content/packages/data_package_manifest_processor.h"
#include "boot/content/packages/data_packages_service.h"
#include "boot/content/packages/fetch_data_package_manifest_operation.h"
#include "content_fixture.h"
#include "core/crypto.h"
#include "core/zip.h"
#include "components/messages/content.h"
#include "foundation/entity/entity_manager.h"
#include "definitions/definition_database.h"
#include "definitions/templates_load_operation.h"
#include "services/game/data_utility.h"
#include "support/game/definition_packages.h"

namespace Brask {
namespace {

class DataPackagesTest : public ContentFixture {
protected:
    /// Serves the file, and gives a manifest that names it.
    Ref<DataPackagesInfo> Offer(const String& fileName, std::string_view body, std::vector<String> tags = {}) {
        Serve("Data/" + fileName.Str(), body);
        const auto entry = Make<DataPackageManifestData>();
        entry->Name = "main";
        entry->FileName = fileName;
        entry->Checksum = ToHex(Md5(AsBytes(body)));
        entry->Tags = std::move(tags);
        auto info = Make<DataPackagesInfo>();
        info->DataLocation = "Data/";
        info->Packages = {entry};
        return info;
    }
    /// What each start of the client does.
    bool StartWith(const Ref<DataPackagesInfo>& info) {
        m_packages->Reset();
        m_packages->UpdatePackages(info);
        return Await([&] { return m_packages->IsReadyForLoad() || m_packages->HasError(); }) && !m_packages->HasError();
    }

    Ref<DefinitionDatabase> m_database = m_services->Register<IDefinitionDatabase>(Make<DefinitionDatabase>());
    Ref<DataPackagesService> m_packages = Make<DataPackagesService>(*m_services);
};

TEST_F(DataPackagesTest, LoadsThePackagesAndFetchesOnlyADamagedOneAgain) {
    const auto info = Offer("v1.zip", AsText(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}")));
    ASSERT_TRUE(StartWith(info));
    ASSERT_TRUE(StartWith(info));
    EXPECT_EQ(Requests().size(), 1u);

    WriteFile(DataUtility::LocalFilePath("v1.zip"), "noise");
    ASSERT_TRUE(StartWith(info));
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_TRUE(m_packages->HasPendingLoad());
    m_packages->CreateLoadOperation()->Start();
    EXPECT_FALSE(m_packages->HasPendingLoad());
}

TEST_F(DataPackagesTest, ADownloadWithTheWrongChecksumIsAnError) {
    const auto info = Offer("v1.zip", "right");
    Serve("Data/v1.zip", "wrong");
    EXPECT_FALSE(StartWith(info));
    EXPECT_FALSE(m_packages->IsReadyForLoad());
}

TEST_F(DataPackagesTest, APackageLargerThanTheFreeDiskIsRefusedBeforeItsDownload) {
    const auto info = Offer("huge.zip", AsText(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}")));
    info->Packages.front()->Size = 10'000'000'000'000;
    EXPECT_FALSE(StartWith(info));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DataPackagesTest, APackageThatHoldsNoDefinitionListDoesNotLoad) {
    const ZipArchive empty(ZipArchive::Create({{"readme.txt", Bytes{'h', 'i'}}}));
    EXPECT_FALSE(DefinitionDataLoader::LoadDefinitions(empty, *m_database, nullptr));
    const ZipArchive real(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}"));
    EXPECT_TRUE(DefinitionDataLoader::LoadDefinitions(real, *m_database, nullptr));
}

TEST_F(DataPackagesTest, TouchesNothingOutsideTheDataFolder) {
    const Path cache = PersistentData::GetFullPath("brask_account_cache"), outside = DataFolder() / "outside";
    const Path stray = DataUtility::LocalFilePath("stray.zip");
    for (const Path& file : {cache, outside, stray}) WriteFile(file, "mine");

    for (const char* location : {"", ".."}) {
        const auto info = Make<DataPackagesInfo>();
        info->DataLocation = location;
        EXPECT_TRUE(StartWith(info));
    }
    EXPECT_FALSE(StartWith(Offer("../brask_account_cache", "theirs")));

    EXPECT_EQ(ReadTextFile(cache), "mine");
    EXPECT_EQ(ReadTextFile(outside), "mine");
    EXPECT_FALSE(FileExists(stray));
}

TEST_F(DataPackagesTest, OnlyATaggedPackageMayChangeWhileTheGameRuns) {
    ASSERT_TRUE(StartWith(Offer("v1.zip", "one")));
    m_packages->TryToUpdatePackages(Offer("v2.zip", "two"));
    EXPECT_EQ(At(Errors(), 0)->ErrorPriority, ErrorPriority::Fatal);
    EXPECT_TRUE(FileExists(DataUtility::LocalFilePath("v1.zip")));

    m_packages->TryToUpdatePackages(Offer("v2.zip", "two", {DataPackage::DYNAMIC_RELOAD_TAG}));
    ASSERT_TRUE(Await([&] { return m_packages->IsReadyForLoad(); }));
    EXPECT_EQ(ListFiles(DataUtility::DataFolder()), std::vector{DataUtility::LocalFilePath("v2.zip")});
}

// A manifest that the server pushes while the game runs reaches the packages through the processor that watches the
// entity it lands on: the package tagged for reloading is fetched in place of the one it replaces.
TEST_F(DataPackagesTest, AManifestPushedWhileTheGameRunsReachesThePackagesThroughItsProcessor) {
    ASSERT_TRUE(StartWith(Offer("v1.zip", "one")));
    m_services->Register<IDataPackagesService>(m_packages);
    const auto processor = Make<DataPackageManifestProcessor>(*m_services);
    processor->Initialize();
    m_services->EntityManager()->AddProcessor(processor);

    const auto offered = Offer("v2.zip", "two", {DataPackage::DYNAMIC_RELOAD_TAG});
    auto pushed = Make<DataPackageManifestInfoData>();
    pushed->ClientData = Make<ClientDataLocationResponseData>();
    pushed->ClientData->DataLocation = offered->DataLocation;
    pushed->ClientData->Packages = offered->Packages;
    m_services->EntityManager()->CreateEntity(EntityId("manifest"), nullptr, {pushed});
    m_services->EntityManager()->Update();
    ASSERT_TRUE(Await([&] { return m_packages->IsReadyForLoad() || m_packages->HasError(); }));
    EXPECT_FALSE(m_packages->HasError());
    EXPECT_EQ(ListFiles(DataUtility::DataFolder()), std::vector{DataUtility::LocalFilePath("v2.zip")});
}

TEST_F(DataPackagesTest, TheFetchedManifestIsInLoadOrder) {
    Route("/clientdatalocation/getclientdatalocation", [](const auto&) {
        return DevServer::Response::Json(
            R"({"Hash": "h", "Packages": [{"Name": "late", "LoadOrder": 2}, null, {"Name": "early", "LoadOrder": 1}]})");
    });
    const auto fetch = Make<FetchDataPackageManifestOperation>(*m_services);
    fetch->Start();
    const auto info = Finish(fetch)->DataPackagesInfo;
    ASSERT_EQ(info->Packages.size(), 2u);
    EXPECT_EQ(info->Packages[0]->Name, "early");
}

TEST_F(DataPackagesTest, AManifestRequestThatFailsIsANetworkFailure) {
    Route("/clientdatalocation/getclientdatalocation",
          [](const auto&) { return DevServer::Response::Text("down", 500); });
    const auto fetch = Make<FetchDataPackageManifestOperation>(*m_services);
    fetch->Start();
    ASSERT_TRUE(Finish(fetch)->Exception());
    EXPECT_EQ(fetch->Exception()->OperationErrorCode, OperationErrorCode::Network);
    EXPECT_EQ(fetch->Exception()->Message(), "Failed to fetch Client Data Location");
}

TEST_F(DataPackagesTest, APackageTheNextManifestLeavesOutIsDroppedWithItsFile) {
    const auto info = Offer("kept.zip", "kept");
    const auto dropped = Offer("dropped.zip", "dropped");
    dropped->Packages.front()->Name = "dropped";
    info->Packages.push_back(dropped->Packages.front());
    ASSERT_TRUE(StartWith(info));
    ASSERT_EQ(m_packages->Packages().size(), 2u);

    info->Packages.pop_back();
    m_packages->UpdatePackages(info);
    ASSERT_EQ(m_packages->Packages().size(), 1u);
    EXPECT_EQ(m_packages->Packages().front()->Name(), "main");
    EXPECT_FALSE(FileExists(DataUtility::LocalFilePath("dropped.zip")));
}

}  // namespace
}  // namespace Brask
