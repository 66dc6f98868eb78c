/*
 * Tests how definition packages get from a server manifest to disk and into the definition
 * database, first through the packages service alone and then through the navigation states that
 * trigger it. Offer serves a file and builds the manifest entry for it, and StartWith plays a
 * client start with that manifest. The later fixtures load a small scene graph, publish the list
 * over HTTP with List and send navigation requests, so the same packages are updated by a loading
 * state or a reloader. Errors shown to the player are read from Errors.
 */
#include "app/register_types.h"
#include "boot/content/definition_data_loader.h"
#include "boot/content/packages/data_package.h"
#include "boot/content/packages/data_package_manifest_processor.h"
#include "boot/content/packages/data_packages_service.h"
#include "boot/content/packages/fetch_data_package_manifest_operation.h"
#include "boot/frontend/loading_navigation_state.h"
#include "components/messages/content.h"
#include "content_fixture.h"
#include "contracts/navigation/i_navigation_service.h"
#include "core/crypto.h"
#include "core/zip.h"
#include "definitions/definition_database.h"
#include "definitions/templates_load_operation.h"
#include "engine/assets/resources.h"
#include "engine/scene/scene.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/entity/entity_manager.h"
#include "navigation/brask_navigation_manager.h"
#include "navigation/data_reload/dynamic_data_reloader.h"
#include "network/errors/error_info.h"
#include "network/settings/brask_client_config.h"
#include "server_api/requests/active_requests.h"
#include "services/game/data_utility.h"
#include "services/game/platform/system_status_service.h"
#include "support/game/definition_packages.h"
#include "support/game/starter_services.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

// The packages service is held directly and is not registered here; tests whose code looks it up
// in the service context register it themselves.
class DataPackagesTest : public ContentFixture {
protected:
    /// Serves the file, and gives a manifest that names it.
    Ref<DataPackagesInfo> Offer(const String& fileName, std::string_view body, std::vector<String> tags = {}) {
        Serve("Data/" + fileName.Str(), body);
        const auto entry = Make<DataPackageManifestData>();
        // Every offered package has the same name, so a second offer stands for a new version of
        // the first package, not an additional one.
        entry->Name = "main";
        entry->FileName = fileName;
        // Taken from the body given here, so serving another body under the same path afterwards
        // makes a download that fails its check.
        entry->Checksum = ToHex(Md5(AsBytes(body)));
        entry->Tags = std::move(tags);
        auto info = Make<DataPackagesInfo>();
        info->DataLocation = "Data/";
        info->Packages = {entry};
        return info;
    }
    /// What each start of the client does.
    bool StartWith(const Ref<DataPackagesInfo>& info) {
        // Reset makes the service forget the previous start while the files on disk stay, which
        // lets a second call test what is reused.
        m_packages->Reset();
        m_packages->UpdatePackages(info);
        // The wait ends on success or error, and an error or a wait that runs out both give false.
        return Await([&] { return m_packages->IsReadyForLoad() || m_packages->HasError(); }) && !m_packages->HasError();
    }

    Ref<DefinitionDatabase> m_database = m_services->Register<IDefinitionDatabase>(Make<DefinitionDatabase>());
    Ref<DataPackagesService> m_packages = Make<DataPackagesService>(*m_services);
};

TEST_F(DataPackagesTest, LoadsThePackagesAndFetchesOnlyADamagedOneAgain) {
    const auto info = Offer("v1.zip", AsText(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}")));
    ASSERT_TRUE(StartWith(info));
    ASSERT_TRUE(StartWith(info));
    // Two starts but one request: the second start found a file on disk that matches the checksum.
    EXPECT_EQ(Requests().size(), 1u);

    // The damaged file no longer matches the manifest's checksum, so the next start has to fetch
    // it again and the count goes from one to two.
    WriteFile(DataUtility::LocalFilePath("v1.zip"), "noise");
    ASSERT_TRUE(StartWith(info));
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_TRUE(m_packages->HasPendingLoad());
    // No frames are stepped between Start and the next check, so the load has to finish within
    // Start.
    m_packages->CreateLoadOperation()->Start();
    EXPECT_FALSE(m_packages->HasPendingLoad());
}

TEST_F(DataPackagesTest, ADownloadWithTheWrongChecksumIsAnError) {
    const auto info = Offer("v1.zip", "right");
    // The manifest keeps the checksum of "right", while the server now sends "wrong".
    Serve("Data/v1.zip", "wrong");
    EXPECT_FALSE(StartWith(info));
    EXPECT_FALSE(m_packages->IsReadyForLoad());
}

TEST_F(DataPackagesTest, APackageLargerThanTheFreeDiskIsRefusedBeforeItsDownload) {
    const auto info = Offer("huge.zip", AsText(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}")));
    // Only the manifest claims this size; the served archive is tiny, so the refusal must rest on
    // the declared number.
    info->Packages.front()->Size = 10'000'000'000'000;
    EXPECT_FALSE(StartWith(info));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DataPackagesTest, APackageThatHoldsNoDefinitionListDoesNotLoad) {
    const ZipArchive empty(ZipArchive::Create({{"readme.txt", Bytes{'h', 'i'}}}));
    // Calls the loader directly, without the packages service, so the result depends only on what
    // the archive holds.
    EXPECT_FALSE(DefinitionDataLoader::LoadDefinitions(empty, *m_database, nullptr));
    const ZipArchive real(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}"));
    EXPECT_TRUE(DefinitionDataLoader::LoadDefinitions(real, *m_database, nullptr));
}

TEST_F(DataPackagesTest, TouchesNothingOutsideTheDataFolder) {
    const Path cache = PersistentData::GetFullPath("brask_account_cache"), outside = DataFolder() / "outside";
    // Unlike the other two files, this one lies in the data folder and no manifest names it, so it
    // is expected to be removed.
    const Path stray = DataUtility::LocalFilePath("stray.zip");
    for (const Path& file : {cache, outside, stray}) WriteFile(file, "mine");

    // These lists hold no packages, so each start succeeds and only the clean-up of unlisted files
    // is exercised, with a location that is empty or points to a parent folder.
    for (const char* location : {"", ".."}) {
        const auto info = Make<DataPackagesInfo>();
        info->DataLocation = location;
        EXPECT_TRUE(StartWith(info));
    }
    // The file name steps out of the data folder, so the start must fail and the existing file
    // must keep its "mine".
    EXPECT_FALSE(StartWith(Offer("../brask_account_cache", "theirs")));

    EXPECT_EQ(ReadTextFile(cache), "mine");
    EXPECT_EQ(ReadTextFile(outside), "mine");
    EXPECT_FALSE(FileExists(stray));
}

TEST_F(DataPackagesTest, OnlyATaggedPackageMayChangeWhileTheGameRuns) {
    AddTexts(*m_services, {{"txt_data_not_dynamically_reloadable", "Restart"}});
    ASSERT_TRUE(StartWith(Offer("v1.zip", "one")));
    // Offered without a tag, so replacing v1 while the game runs is refused: a fatal error is
    // shown and v1 stays on disk.
    const auto refused = Offer("v2.zip", "two");
    refused->Hash = "h2";
    m_packages->TryToUpdatePackages(refused);
    EXPECT_EQ(At(Errors(), 0)->ErrorPriority, ErrorPriority::Fatal);
    EXPECT_EQ(At(Errors(), 0)->Description, "Restart");
    EXPECT_TRUE(FileExists(DataUtility::LocalFilePath("v1.zip")));
    EXPECT_EQ(BraskClientConfig::Instance().DataHash(), "h2") << "the refused list is still the current one";

    // The same file and body as before, now with the reload tag, so the update goes through. The
    // data folder must then hold v2 alone, which shows that v1 was removed.
    m_packages->TryToUpdatePackages(Offer("v2.zip", "two", {DataPackage::DYNAMIC_RELOAD_TAG}));
    ASSERT_TRUE(Await([&] { return m_packages->IsReadyForLoad(); }));
    EXPECT_EQ(ListFiles(DataUtility::DataFolder()), std::vector{DataUtility::LocalFilePath("v2.zip")});
}

// A manifest that the server pushes while the game runs reaches the packages through the processor that watches the
// entity it lands on: the package tagged for reloading is fetched in place of the one it replaces.
TEST_F(DataPackagesTest, AManifestPushedWhileTheGameRunsReachesThePackagesThroughItsProcessor) {
    ASSERT_TRUE(StartWith(Offer("v1.zip", "one")));
    // The processor is built from the service context and reaches the packages through it, so they
    // are registered first.
    m_services->Register<IDataPackagesService>(m_packages);
    const auto processor = Make<DataPackageManifestProcessor>(*m_services);
    processor->Initialize();
    m_services->EntityManager()->AddProcessor(processor);

    const auto offered = Offer("v2.zip", "two", {DataPackage::DYNAMIC_RELOAD_TAG});
    // Copies the offer into the message type that the server would push; the entity created with
    // it is what the processor reacts to.
    auto pushed = Make<DataPackageManifestInfoData>();
    pushed->ClientData = Make<ClientDataLocationResponseData>();
    pushed->ClientData->DataLocation = offered->DataLocation;
    pushed->ClientData->Packages = offered->Packages;
    m_services->EntityManager()->CreateEntity(EntityId("manifest"), nullptr, {pushed});
    // The v1 start already left the packages ready, so the update must come before the wait, which
    // could otherwise end on that old state.
    m_services->EntityManager()->Update();
    ASSERT_TRUE(Await([&] { return m_packages->IsReadyForLoad() || m_packages->HasError(); }));
    EXPECT_FALSE(m_packages->HasError());
    EXPECT_EQ(ListFiles(DataUtility::DataFolder()), std::vector{DataUtility::LocalFilePath("v2.zip")});
}

TEST_F(DataPackagesTest, TheFetchedManifestIsInLoadOrder) {
    Route("/clientdatalocation/getclientdatalocation", [](const auto&) {
        // The null entry is dropped and the other two are sorted by LoadOrder, so "early" (1)
        // comes before "late" (2) although it is sent last.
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
    // Finish only waits for the end, and a failed operation counts as finished, so the failure is
    // checked through its exception.
    ASSERT_TRUE(Finish(fetch)->Exception());
    EXPECT_EQ(fetch->Exception()->OperationErrorCode, OperationErrorCode::Network);
    EXPECT_EQ(fetch->Exception()->Message(), "Failed to fetch Client Data Location");
}

TEST_F(DataPackagesTest, APackageTheNextManifestLeavesOutIsDroppedWithItsFile) {
    const auto info = Offer("kept.zip", "kept");
    const auto dropped = Offer("dropped.zip", "dropped");
    // Offer names every package "main", so the second needs a name of its own to count as a
    // separate package.
    dropped->Packages.front()->Name = "dropped";
    info->Packages.push_back(dropped->Packages.front());
    ASSERT_TRUE(StartWith(info));
    ASSERT_EQ(m_packages->Packages().size(), 2u);

    info->Packages.pop_back();
    // Called without Reset, so the service compares the new list with the packages it already
    // holds. The checks follow without a wait, so dropping the package and its file must happen
    // within this call.
    m_packages->UpdatePackages(info);
    ASSERT_EQ(m_packages->Packages().size(), 1u);
    EXPECT_EQ(m_packages->Packages().front()->Name(), "main");
    EXPECT_FALSE(FileExists(DataUtility::LocalFilePath("dropped.zip")));
}

/// A screen's loading state whose content is loaded as soon as it is asked for.
class InstantLoadingState final : public LoadingNavigationState {
public:
    // Passes on the base class's fields, so that the scene text below can set
    // FetchDataPackageManifest and CanDynamicReloadData on this type.
    static void Describe(Fields<InstantLoadingState>& fields) { fields.Base<LoadingNavigationState>(); }

private:
    // Reports completion at its first Update, so whatever still holds the state back is the work
    // on the package list and not the screen's assets.
    class Loader final : public IStateAssetLoader {
    public:
        void BeginLoading() override {}
        void Unload() override {}
        bool Update(float) override { return true; }
    };

    Ref<IStateAssetLoader> FetchStateAssetLoader() override { return Make<Loader>(); }
    // The graph defines "advance" on the Loading state alone, with Loaded as its target. Reaching
    // Loaded therefore shows that the base class considered the loading complete.
    void OnLoadComplete() override { DoTransition("advance"); }
};

// Three state machines, of which the tests drive only Base; Global and Wipes have a single state
// each and are there because the behaviour refers to them. The transitions listed on Base itself
// can be requested by name from the tests, while "advance" belongs to Loading. "Holding Nothing"
// has the same holder component as "Holding" but lists no processors. State and transition names
// are repeated as strings in the tests, so both must change together.
constexpr const char* LoadingGraphs = R"(
scene: Graphs
objects:
  - name: Navigation
    BraskNavigationBehaviour: {BaseStateMachine: "@Base", GloballyAccessibleStateMachine: "@Global", WipesStateMachine: "@Wipes"}
    children:
      - name: Base
        StatelyStateMachine:
          DefaultState: "@Idle"
          Transitions:
            - {TransitionName: load, Target: "@Loading"}
            - {TransitionName: idle, Target: "@Idle"}
            - {TransitionName: hold, Target: "@Holding"}
            - {TransitionName: hold_none, Target: "@Holding Nothing"}
            - {TransitionName: reload, Target: "@Reloading"}
        children:
          - {name: Idle, StatelyState: {}}
          - name: Loading
            StatelyState: {Transitions: [{TransitionName: advance, Target: "@Loaded"}]}
            InstantLoadingState: {FetchDataPackageManifest: true, CanDynamicReloadData: true}
          - {name: Loaded, StatelyState: {}}
          - {name: Reloading, StatelyState: {}, DynamicDataReloader: {FetchDataManifest: true}}
          - {name: Holding, StatelyState: {}, DataProcessorHolderNavState: {DataProcessors: [ActiveRequestsProcessor]}}
          - {name: Holding Nothing, StatelyState: {}, DataProcessorHolderNavState: {}}
      - name: Global
        StatelyStateMachine: {DefaultState: "@Closed"}
        children: [{name: Closed, StatelyState: {}}]
      - name: Wipes
        StatelyStateMachine: {DefaultState: "@Still"}
        children: [{name: Still, StatelyState: {}}]
)";

/// A loading state that asks the server for the package list and reloads what changed, over the real packages.
class LoadingStateTest : public DataPackagesTest {
protected:
    LoadingStateTest() {
        // The scene text names component types, so the types, including the one defined in this
        // test, must be known before the scene is loaded.
        RegisterTypes(Engine::ContentTypes());
        Engine::ContentTypes().Add<InstantLoadingState>();
        m_graphs = PackedContent::FromFiles({{"resources/graphs.yaml", LoadingGraphs}});
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<IDataPackagesService>(m_packages);
        m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
        m_scene = Engine::Scenes::Load(Engine::Resources::FindScene("Graphs"), Engine::LoadSceneMode::Additive);
        // The navigation service is looked up right after this, so the behaviour has to register
        // itself first.
        Engine::Scenes::FindComponent<BraskNavigationBehaviour>()->RegisterWithServices(*m_services);
        m_navigation = m_services->GetProvider<INavigationService>();
        AddTexts(*m_services,
                 {{"txt_failed_to_fetch_data_packages", "No list"}, {"txt_failed_to_load_templates", "No data"}});
        // Gives the state machines time to enter their default states before a test sends a
        // request.
        StepFrames(2);
    }

    String Where() const { return m_navigation->GetCurrentState("base")->Name(); }
    /// The server's package list names this one package.
    void List(const Ref<DataPackagesInfo>& info) {
        const auto& package = info->Packages.front();
        Json entry = {{"Name", package->Name.Str()},
                      {"FileName", package->FileName.Str()},
                      {"Checksum", package->Checksum.Str()},
                      {"Tags", Json::array({DataPackage::DYNAMIC_RELOAD_TAG})}};
        // The list's hash is the package's checksum, so it changes exactly when the offered body
        // does. The reload tag is always written, whatever tags the offer has.
        Json list = {{"Hash", package->Checksum.Str()}, {"DataLocation", info->DataLocation.Str()}};
        list["Packages"] = Json::array({entry});
        const std::string body = list.dump();
        // The handler outlives this call, so it holds its own copy of the text. Calling List again
        // puts a new list in place of the old one.
        Route("/clientdatalocation/getclientdatalocation",
              [body](const auto&) { return DevServer::Response::Json(body); });
    }
    /// Enters the loading state and runs it until it has left or is stuck.
    void Load() {
        // The wait's result is ignored because being stuck with an error is an expected outcome;
        // the tests check Where and Errors instead. The extra frames let a late transition or a
        // second error show up.
        m_navigation->HandleNavigationRequest("load");
        (void)Await([&] { return Where() == "Loaded" || !Errors().empty(); });
        StepFrames(3);
    }

    std::unique_ptr<PackedContent> m_graphs;
    Ref<Engine::Scene> m_scene;
    Ref<INavigationService> m_navigation;
};

// The list the server gives is asked for after the screen loads; an unchanged one lets it go on at once, a changed
// package tagged for reloading is fetched and its definitions loaded before the screen opens.
TEST_F(LoadingStateTest, AScreenOpensOnceTheChangedDefinitionsTheServerListsAreLoaded) {
    const auto first = Offer("v1.zip", AsText(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}")));
    // List always sends the tag, so the package on the client carries it too and the first list
    // describes it unchanged.
    first->Packages.front()->Tags = {DataPackage::DYNAMIC_RELOAD_TAG};
    ASSERT_TRUE(StartWith(first));
    // Loads the starting definitions, so that a pending load seen later can only come from the
    // changed package.
    m_packages->CreateLoadOperation()->Start();
    ASSERT_FALSE(m_packages->HasPendingLoad());

    List(first);
    ASSERT_EQ(m_bundles->AssetMemoryGarbageHeuristic(), 0);
    Load();
    EXPECT_EQ(Where(), "Loaded");
    // The single request is the download made by StartWith; an unchanged list causes no second
    // one.
    EXPECT_EQ(RequestsFor("Data/v1.zip"), 1);
    EXPECT_EQ(m_bundles->AssetMemoryGarbageHeuristic(), AssetBundleManager::MaxMemoryToUnloadUnusedAssets)
        << "the loading screen has the unused assets unloaded";
    // Loading is entered again below, so the graph first goes back to Idle.
    m_navigation->HandleNavigationRequest("idle");
    StepFrames(2);

    // Offer only serves the file and List publishes it, so the client learns of v2 when the
    // loading state asks for the list.
    List(Offer("v2.zip", AsText(PackDefinitions("ItemDefinition: {gas: {item_type: resource}}"))));
    Load();
    EXPECT_THAT(Errors(), testing::IsEmpty());
    EXPECT_EQ(Where(), "Loaded");
    EXPECT_FALSE(m_packages->HasPendingLoad()) << "the changed package was loaded on the way";
    EXPECT_TRUE(m_database->TryGetDefinition("gas")) << "the new definitions are in";
}

// A list that cannot be fetched, or a changed package that does not arrive or does not load, is told as a content
// error and keeps the screen behind its loading state.
TEST_F(LoadingStateTest, AListThatCannotBeFetchedOrDefinitionsThatDoNotLoadKeepTheScreenClosed) {
    const auto first = Offer("v1.zip", AsText(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}")));
    first->Packages.front()->Tags = {DataPackage::DYNAMIC_RELOAD_TAG};
    ASSERT_TRUE(StartWith(first));
    m_packages->CreateLoadOperation()->Start();

    // Each case fails at a different stage: the list request, the loading of a package that
    // arrived intact, and the checksum of the download. The last two show the same text to the
    // player.
    const struct {
        const char* name;
        std::function<void()> serve;
        const char* text;
    } cases[] = {
        {"no list",
         [&] {
             Route("/clientdatalocation/getclientdatalocation",
                   [](const auto&) { return DevServer::Response::Text("down", 500); });
         },
         "No list"},
        {"no definitions", [&] { List(Offer("v3.zip", "not a package")); }, "No data"},
        {"a package that does not arrive whole",
         [&] {
             List(Offer("v4.zip", AsText(PackDefinitions("ItemDefinition: {gas: {item_type: resource}}"))));
             // Must follow Offer, which serves the good archive; the list keeps that archive's
             // checksum, so the damaged body does not match.
             Serve("Data/v4.zip", "damaged");
         },
         "No data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Load stops waiting as soon as there is an error, so one left by the previous case would
        // end the wait too early and spoil the count of one.
        m_state->Errors.clear();
        // The previous case left the graph stuck in Loading, and leaving it is what makes the next
        // "load" a fresh entry.
        m_navigation->HandleNavigationRequest("idle");
        StepFrames(2);
        EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame()) << "a loading state that was left no longer holds it up";
        c.serve();
        Load();
        EXPECT_EQ(Where(), "Loading");
        EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame()) << "the test automation waits while the screen loads";
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_TRUE(Errors().front().Is<DlcErrorInfo>());
        EXPECT_EQ(Errors().front()->Description, c.text);
    }
}

/// How the server answers a reloader that asks for the package list.
enum class ListAnswer { Same, Changed, Refused, Unreadable };

class ReloaderTest : public LoadingStateTest, public testing::WithParamInterface<ListAnswer> {};

// A reloader told to fetch the package list asks the server for it while its state loads: an unchanged list, or a
// changed package once loaded, lets the state count as loaded; a list that cannot be fetched keeps the state loading,
// told as a content error, and definitions that do not load are told as a fatal one.
TEST_P(ReloaderTest, FetchesTheListAndLoadsWhatChangedBeforeItsStateIsLoaded) {
    // As in the loading state tests, v1 is on disk and loaded before the state is entered, so each
    // answer is judged against a settled client.
    const auto first = Offer("v1.zip", AsText(PackDefinitions("ItemDefinition: {ore: {item_type: resource}}")));
    first->Packages.front()->Tags = {DataPackage::DYNAMIC_RELOAD_TAG};
    ASSERT_TRUE(StartWith(first));
    m_packages->CreateLoadOperation()->Start();
    const auto reloader = Engine::Scenes::FindComponent<DynamicDataReloader>();
    ASSERT_TRUE(reloader);
    // Stays null for the two answers that should succeed, and so selects the branch of checks
    // below.
    const char* error = nullptr;
    OperationErrorCode code{};
    switch (GetParam()) {
        case ListAnswer::Same: List(first); break;
        case ListAnswer::Changed:
            List(Offer("v2.zip", AsText(PackDefinitions("ItemDefinition: {gas: {item_type: resource}}"))));
            break;
        case ListAnswer::Refused:
            Route("/clientdatalocation/getclientdatalocation",
                  [](const auto&) { return DevServer::Response::Text("down", 500); });
            error = "No list";
            code = OperationErrorCode::Network;
            break;
        case ListAnswer::Unreadable:
            // Arrives with a matching checksum but is not an archive, so the list and the download
            // succeed and only the load fails.
            List(Offer("v3.zip", "not a package"));
            error = "No data";
            code = OperationErrorCode::Fatal;
            break;
    }
    // The list must be in place by now, because entering the Reloading state is what makes the
    // reloader ask for it.
    m_navigation->HandleNavigationRequest("reload");
    (void)Await([&] { return reloader->IsDoneLoading() || !Errors().empty(); });
    StepFrames(3);
    if (!error) {
        EXPECT_TRUE(reloader->IsDoneLoading());
        EXPECT_THAT(Errors(), testing::IsEmpty());
        EXPECT_FALSE(m_packages->HasPendingLoad());
        // Only the Changed answer offers "gas", so it must be found there and must be absent after
        // an unchanged list.
        EXPECT_EQ(m_database->TryGetDefinition("gas") != nullptr, GetParam() == ListAnswer::Changed)
            << "a changed package's definitions come in on the way";
        return;
    }
    EXPECT_FALSE(reloader->IsDoneLoading()) << "its state stays loading";
    ASSERT_EQ(Errors().size(), 1u);
    const auto told = Errors().front().As<DlcErrorInfo>();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->Description, error);
    // The expected priority comes from the same mapping that turns an operation's code into an
    // error type, so the test fixes which code is reported and not the mapping itself.
    EXPECT_EQ(told->ErrorPriority, DlcErrorInfo::ErrorTypeFromOperationErrorCode(code));
}

// Supplies the suffix of each generated test name, which GoogleTest requires to be unique and made
// of letters, digits or underscores.
std::string NameOf(const testing::TestParamInfo<ListAnswer>& answer) {
    switch (answer.param) {
        case ListAnswer::Same: return "Same";
        case ListAnswer::Changed: return "Changed";
        case ListAnswer::Refused: return "Refused";
        case ListAnswer::Unreadable: return "Unreadable";
    }
    // Every enumerator returns above, so this is reached only by a value outside the enum.
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Answers, ReloaderTest,
                         testing::Values(ListAnswer::Same, ListAnswer::Changed, ListAnswer::Refused,
                                         ListAnswer::Unreadable),
                         NameOf);

// A state that holds processors has them in the store only while it is entered, the same ones each time; one that
// lists none adds nothing.
TEST_F(LoadingStateTest, AStateHoldsItsProcessorsInTheStoreOnlyWhileEntered) {
    // Looks the processor up anew at each call, so it gives null while no entered state holds one.
    const auto held = [&] { return m_services->EntityManager()->GetProcessor<ActiveRequestsProcessor>(); };
    const auto go = [&](const char* transition) {
        m_navigation->HandleNavigationRequest(transition);
        StepFrames(3);
    };
    // The store may already hold other processors, so the end of the test compares with this count
    // rather than with zero.
    const auto before = m_services->EntityManager()->Processors().size();
    go("hold");
    ASSERT_EQ(Where(), "Holding");
    const auto first = held();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsInitialized());
    go("idle");
    EXPECT_FALSE(held());
    go("hold");
    // Compares the references, so a state that built a new processor at each entry would fail
    // here.
    EXPECT_EQ(held(), first);
    EXPECT_TRUE(first->IsInitialized()) << "initialized again at each enter";
    // Goes straight from one holder to the other: Holding must take its processor out and the
    // empty holder must add none, which brings the count back to where it began.
    go("hold_none");
    EXPECT_EQ(Where(), "Holding Nothing");
    EXPECT_EQ(m_services->EntityManager()->Processors().size(), before);
}

}  // namespace
}  // namespace Brask
