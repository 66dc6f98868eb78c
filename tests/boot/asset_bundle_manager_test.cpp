/*
 * Checks how asset bundles are downloaded, opened, shared and unloaded, from single handles and
 * scenes up to the flows, cinematics, pools and instantiators that build on them. A test publishes
 * small bundles, replaces some of the server's answers with Serve to cause failures, requests
 * content, and then drives frames and the clock until the work has ended. What went wrong is read
 * from the errors the fixture collects, whose order and priority often matter. Loading takes
 * several frames, so the tests call Settle or Await before they read a result that depends on it.
 */
#include <gmock/gmock.h>

#include "boot/content/asset_handles.h"
#include "boot/content/asset_instantiator.h"
#include "boot/content/background_dlc_service.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/operations/load_scene_operation.h"
#include "boot/content/operations/request_content_operations.h"
#include "boot/content/operations/warm_shaders_operation.h"
#include "boot/content/streamed_assets_pool.h"
#include "boot/frontend/faction_select_states.h"
#include "cinematics/cinematic_params.h"
#include "content_fixture.h"
#include "core/clock.h"
#include "engine/assets/shader_variant_collection.h"
#include "engine/platform/device.h"
#include "engine/runtime.h"
#include "engine/scene/scene_object.h"
#include "flow/flow.h"
#include "flow/loading_steps.h"
#include "foundation/automation/taf_brask.h"
#include "foundation/pooling/instantiators.h"
#include "foundation/service_context_source.h"
#include "network/errors/error_info.h"

namespace Brask {
namespace {

using Engine::SceneObject;

class AssetBundleManagerTest : public ContentFixture {
protected:
    void SetUp() override {
        // Frigate's sprite is the hull from art, which makes ships depend on art: loading Frigate
        // or the scene Dock needs both bundles, and a failure of art spreads to ships. Crate is
        // Frigate's placeholder.
        Publish({
            {"bundles/art/bundle.yaml", "tags: [stay_in_memory]"},
            {"bundles/art/hull.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"/>)"},
            {"bundles/ships/bundle.yaml", "tags: [starter_dlc]"},
            {"bundles/ships/ships.yaml",
             "object: Frigate\nSpriteRenderer: {Sprite: hull}\nlisting: {placeholder: Crate, tags: [warship]}\n---\n"
             "object: Crate\nlisting: {tags: [cargo, small]}\n---\nscene: Dock\nobjects: [{name: Crane}]"},
        });
        SetUpBundles();
    }

    // The bundle is looked up in the current manifest on each call, so after another SetUpBundles
    // the tests see the instance then in use.
    Ref<IAssetBundleInstance> Bundle(const char* name) {
        return m_bundles->AssetManifestInstance()->AssetBundles.At(name);
    }
    std::string RemotePath(const char* bundle) { return "Android/" + Bundle(bundle)->File()->FileName().Str(); }
    void Settle() {
        // ASSERT_TRUE returns from Settle alone: when the wait fails, the test is marked as failed
        // but its next lines still run.
        ASSERT_TRUE(Await([&] { return !m_bundles->IsLoadingInProgress(); }));
    }
    AssetStatus LoadAndRelease(const char* name) {
        const auto handle = m_bundles->RequestAsset<SceneObject>(name);
        Settle();
        // The status has to be read before the release, because giving back the last handle sets
        // it to NotLoaded.
        const AssetStatus status = handle->Status();
        m_bundles->ReleaseAssetHandle(handle);
        return status;
    }
};

TEST_F(AssetBundleManagerTest, HandlesShareOneLoadAndAreReleasedOnce) {
    const auto first = m_bundles->RequestAsset<SceneObject>("Frigate");
    const auto second = m_bundles->RequestAsset<SceneObject>("Frigate");
    std::vector<AssetStatus> seen;
    // The callback is told Loading and Loaded. The list is compared after the last release, so it
    // also proves that going back to NotLoaded is not announced.
    second->AddOnStatusChange([&](const auto& handle) { seen.push_back(handle->Status()); });
    EXPECT_TRUE(TAFBrask::IsLoadingInProgressGame()) << "the base's loading screen waits for the load";
    Settle();
    EXPECT_FALSE(TAFBrask::IsLoadingInProgressGame());

    m_bundles->ReleaseAssetHandle(first);
    EXPECT_TRUE(second->Asset().Is<SceneObject>());
    m_bundles->ReleaseAssetHandle(second);
    EXPECT_EQ(seen, (std::vector{AssetStatus::Loading, AssetStatus::Loaded}));
    EXPECT_EQ(second->Status(), AssetStatus::NotLoaded);
    EXPECT_THROW(m_bundles->ReleaseAssetHandle(second), InvalidOperationError);

    // An unknown asset gives a handle that ends in Error, unlike an unknown scene, for which
    // LoadScene throws.
    EXPECT_EQ(LoadAndRelease("Unknown"), AssetStatus::Error);
    EXPECT_EQ(At(Errors(), 0)->ErrorPriority, ErrorPriority::AssetDbCorrupted);
    EXPECT_EQ(At(Errors(), 0)->Description, "The requested asset (\"Unknown\") does not exist in the manifest");
}

TEST_F(AssetBundleManagerTest, FindsAssetsByTheStartOfTheirNamesAndFreesMemoryAtOnceWhenLow) {
    EXPECT_EQ(m_bundles->FindAssets("Fr"), (std::vector<String>{"Frigate"}));
    EXPECT_TRUE(m_bundles->FindAssets("rigate").empty()) << "a name is matched from its start";
    EXPECT_TRUE(m_bundles->IsAssetAccessible("Dock")) << "scenes are listed as assets";
    EXPECT_FALSE(m_bundles->IsAssetAccessible("Unknown"));
    const auto tagged = [&](std::vector<String> tags) {
        std::vector<String> names;
        for (const auto& listing : m_bundles->FindAssetsWithTags(tags)) names.push_back(listing->Name());
        return names;
    };
    EXPECT_THAT(tagged({"small", "warship"}), testing::UnorderedElementsAre("Frigate", "Crate")) << "any of the tags";
    EXPECT_THAT(tagged({"cargo"}), testing::ElementsAre("Crate"));
    EXPECT_TRUE(tagged({"stay_in_memory"}).empty()) << "a bundle's tag is not its assets'";

    const auto handle = m_bundles->RequestAsset("Frigate");
    Settle();
    // The sweep is asked for while a handle is held, so ships and the art it needs both still
    // count as loaded in the text below.
    m_bundles->InitiateUnloadUnusedAssets();
    EXPECT_EQ(m_bundles->ToString(),
              "Unused memory: 150.000MB, Loaded AssetBundles: 2, Handles: 1, TempResAllocated: True");
    m_bundles->ReleaseAssetHandle(handle);
    Engine::Runtime::Events().LowMemory.Raise();
    EXPECT_TRUE(m_bundles->IsLoadingResourceOperationsBlocked()) << "the platform frees unused assets at once";
    Settle();
    // The sweep needs free frames after the load has settled, so two are stepped before the
    // statuses are read. Art stays because of its stay_in_memory tag.
    StepFrames(2, 0);
    EXPECT_EQ(Bundle("ships")->Status(), AssetStatus::NotLoaded) << "and the next free frame sweeps";
    EXPECT_EQ(Bundle("art")->Status(), AssetStatus::Loaded);
}

TEST_F(AssetBundleManagerTest, AStayInMemoryBundleObeysOnlyAForcedUnload) {
    ASSERT_EQ(LoadAndRelease("Frigate"), AssetStatus::Loaded);
    EXPECT_EQ(Bundle("art")->CalcDependenciesStatus(), AssetStatus::Loaded) << "a bundle without dependencies";
    EXPECT_EQ(Bundle("ships")->CalcDependenciesStatus(), AssetStatus::Loaded);
    // Art ignores an unload without force because of its tag. The dependencies' status of ships
    // looks at art and not at ships itself, so it stays Loaded when ships is unloaded and turns to
    // NotLoaded once art is forced out.
    Bundle("art")->Unload(false);
    EXPECT_EQ(Bundle("art")->Status(), AssetStatus::Loaded);
    Bundle("ships")->Unload(false);
    EXPECT_EQ(Bundle("ships")->CalcDependenciesStatus(), AssetStatus::Loaded);
    Bundle("art")->Unload(true);
    EXPECT_EQ(Bundle("art")->Status(), AssetStatus::NotLoaded);
    EXPECT_EQ(Bundle("ships")->CalcDependenciesStatus(), AssetStatus::NotLoaded) << "its dependency is gone";
    EXPECT_EQ(Bundle("art")->ToString(), Bundle("art")->File()->FileName() + " [NotLoaded]");
}

TEST_F(AssetBundleManagerTest, AFailedPlaceholderIsReportedAndEveryHandleTellsItsStatusAtOnce) {
    Serve(RemotePath("ships"), {DevServer::Response::Text("", 500)});
    m_bundles->LoadAllPlaceholderAssets();
    Settle();
    const auto reported = std::ranges::find_if(Errors(), [](const auto& error) {
        return error->Description == "Failed to Load Place Holder Assets. Asset [Crate] failed to load.";
    });
    ASSERT_NE(reported, Errors().end());
    EXPECT_EQ((*reported)->ErrorPriority, ErrorPriority::FollowUp);
    EXPECT_FALSE(m_bundles->AreTemporaryResourcesAllocated()) << "the placeholder's handle is given back";

    const auto status = [](const Ref<IAssetHandle>& handle) {
        std::vector<AssetStatus> seen;
        handle->AddOnStatusChange([&](const auto& each) { seen.push_back(each->Status()); });
        return seen;
    };
    Serve(RemotePath("ships"), AsText(ReadFile(m_content->BundleFile("ships"))));
    const auto held = m_bundles->RequestAsset("Crate");
    Settle();
    EXPECT_EQ(status(held), std::vector{AssetStatus::Loaded});
    m_bundles->ReleaseAssetHandle(held);
    EXPECT_EQ(status(Make<ErrorAssetHandle>("Unknown")), std::vector{AssetStatus::Error});
    const auto crate = Make<SceneObject>("Crate");
    EXPECT_EQ(status(Make<UnbundledAssetHandle>("Crate", crate)), std::vector{AssetStatus::Loaded});
    EXPECT_EQ(status(Make<UnbundledAssetHandle>("Crate", nullptr)), std::vector{AssetStatus::Error});
}

TEST_F(AssetBundleManagerTest, AFailedDownloadNamesItsBundleInEveryLoadThatNeededIt) {
    const String art = Bundle("art")->File()->FileName(), ships = Bundle("ships")->File()->FileName();
    Serve(RemotePath("art"), {DevServer::Response::Text("", 500)});
    ASSERT_EQ(LoadAndRelease("Frigate"), AssetStatus::Error);
    EXPECT_THROW(m_bundles->LoadScene("Nowhere", {}), AssetNotFoundException);
    const auto load = m_bundles->LoadScene("Dock", {});
    Settle();
    EXPECT_FALSE(load->Succeeded());
    std::vector<String> descriptions;
    for (const auto& error : Errors()) descriptions.push_back(error->Description);
    // The download queue leaves a download's HTTP status at 0.
    const String download =
        "Failed to Load Asset Bundle: Error loading Asset Bundle " + art + ". Failed to download Asset Bundle: 0";
    const String dependency = "Failed to Load Asset Bundle: Error loading Asset Bundle " + ships +
                              " because loading of its dependencies failed.  Status of dependencies: " + art +
                              ": Error; ";
    // Each load adds three errors, from the cause outwards: the download of art, then ships with
    // the status of its dependency, then the asset or scene. The refused scene Nowhere adds one
    // between them, which makes seven. The second load tells its causes again in full, although
    // the first has already told them.
    EXPECT_EQ(
        descriptions,
        (std::vector<String>{
            download,
            dependency,
            "Failed to Load Asset Bundle: Failed to load Asset: Frigate. Asset Bundle [" + ships + "] failed to load",
            "The requested scene asset (\"Nowhere\") does not exist in the manifest",
            download,
            dependency,
            "Failed to Load Asset Bundle: Failed to load scene: Dock. Asset Bundle [" + ships + "] failed to load",
        }));
    EXPECT_EQ(Errors().back()->ErrorPriority, ErrorPriority::FollowUp);
    EXPECT_EQ(At(Errors(), 0)->ErrorPriority, ErrorPriority::DlcOperation);
}

/// How a bundle's download fails, and the words that every load that needed it ends with.
struct FailedBundle {
    bool NoRoom;  // Else the download is cut off.
    const char* Words;
};
// GoogleTest finds this by argument-dependent lookup and prints the words for the parameter in
// place of the bytes of the struct.
void PrintTo(const FailedBundle& failed, std::ostream* out) {
    *out << failed.Words;
}

class ABundleThatFailsToDownload : public AssetBundleManagerTest, public testing::WithParamInterface<FailedBundle> {};

// A bundle that there is no room for, or whose download is cut off, says so in every load that needed it, as a
// download that failed says that it failed: the asset and the scene name themselves, and the bundle's own failure
// names the file.
TEST_P(ABundleThatFailsToDownload, SaysWhyInEveryLoadThatNeededIt) {
    const String art = Bundle("art")->File()->FileName(), words = GetParam().Words;
    if (GetParam().NoRoom) {
        Engine::Device::Status().SetAvailableDiskSpace(0);
    } else {
        // Both downloads are cut off, so each bundle reports its own failure. With art alone
        // failing, ships would blame its dependency instead, as in the test before.
        for (const char* bundle : {"art", "ships"}) {
            Serve(RemotePath(bundle),
                  {DevServer::Response{.Body = std::string(64, 'x'), .InjectedFault = DevServer::Fault::DropMidBody}});
        }
    }
    ASSERT_EQ(LoadAndRelease("Frigate"), AssetStatus::Error);
    const auto scene = m_bundles->LoadScene("Dock", {});
    Settle();
    // The disk space is set on the engine's device and not on the fixture. It is lifted after the
    // second load has settled; any earlier, the scene's load could find room again.
    Engine::Device::Status().SetAvailableDiskSpace(std::nullopt);
    EXPECT_FALSE(scene->Succeeded());
    std::vector<String> descriptions;
    for (const auto& error : Errors()) descriptions.push_back(error->Description);
    const String ships = Bundle("ships")->File()->FileName();
    // Three errors for each of the two loads make six, and the match demands that exact number, so
    // a failure told twice within one load is noticed.
    const String shipsBundle = "Failed to Load Asset Bundle: Failed to load Asset Bundle: " + ships + ". " + words;
    const String artBundle = "Failed to Load Asset Bundle: Failed to load Asset Bundle: " + art + ". " + words;
    // The two bundles' downloads end in either order.
    EXPECT_THAT(descriptions, testing::UnorderedElementsAreArray(std::vector<String>{
                                  shipsBundle,
                                  artBundle,
                                  "Failed to Load Asset Bundle: Failed to load Asset: Frigate. " + words,
                                  shipsBundle,
                                  artBundle,
                                  "Failed to Load Asset Bundle: Failed to load scene: Dock. " + words,
                              }));
}

// The empty prefix leaves the suite's name bare, so the cases end in /0 for no room and /1 for the
// cut-off download. The words are compared whole and must equal the reported text letter for
// letter.
INSTANTIATE_TEST_SUITE_P(, ABundleThatFailsToDownload,
                         testing::Values(FailedBundle{true, "Insufficent disk space."},
                                         FailedBundle{false, "Error downloading."}));

// A flow's scene loading ends as its load ends: failed, after telling why, or with the scene there.
TEST_F(AssetBundleManagerTest, AFlowsSceneLoadingEndsAsItsLoadEndsAndTellsWhyItFailed) {
    const auto flows = m_services->Register<IFlowService>(Make<FlowService>());
    const auto load = [&] {
        const auto flow = Make<Flow>(*m_services);
        flow->Add<SceneLoadingStep>("Dock");
        std::optional<StepFinishType> end;
        flow->Start([&](StepFinishType how) { end = how; });
        // ASSERT_TRUE cannot be used in a lambda that returns a value, so a flow that does not end
        // is marked here and then gives Canceled, which neither expectation below accepts. The
        // wait also moves the flow service on, by 0.02 s for each check.
        EXPECT_TRUE(Await([&] {
            flows->Update(0.02f);
            return end.has_value();
        }));
        return end.value_or(StepFinishType::Canceled);
    };
    const std::string art = RemotePath("art");
    Serve(art, {DevServer::Response::Text("", 500)});
    EXPECT_EQ(load(), StepFinishType::Failed);
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back()->Description, "Failed to load scene Dock");
    EXPECT_FALSE(Engine::Scenes::Find("Dock"));

    Serve(art, AsText(ReadFile(m_content->BundleFile("art"))));
    EXPECT_EQ(load(), StepFinishType::Success);
    EXPECT_TRUE(Engine::Scenes::Find("Dock"));
}

// A cinematic whose setup scene is in the manifest but fails to download fails once, naming the scene and then
// the cinematic.
TEST_F(AssetBundleManagerTest, ACinematicWhoseSetupFailsToDownloadFailsOnceAndSaysWhich) {
    Serve(RemotePath("art"), {DevServer::Response::Text("", 500)});
    const auto params = Make<CinematicParams>(
        "Combat_Dock", std::vector<CinematicParams::CinematicTimelineSetup>{{"Dock", "calm"}}, m_services);
    int called = 0;
    params->Load([&](const auto&) { ++called; });
    EXPECT_EQ(called, 0) << "the download is under way";
    ASSERT_TRUE(Await([&] { return called > 0; }));
    // The wait ends at the first call. Settling afterwards gives a second call the time to show up
    // before the count is checked.
    Settle();
    EXPECT_EQ(called, 1);
    EXPECT_EQ(params->LoadStatus(), CinematicLoadStatus::Failed);
    std::vector<String> descriptions;
    for (const auto& error : Errors()) descriptions.push_back(error->Description);
    EXPECT_THAT(descriptions, testing::IsSupersetOf({String("Failed to load scene Dock"),
                                                     String("Failed to load cinematic setup Combat_Dock")}));
    EXPECT_EQ(Errors().back()->Description, "Failed to load cinematic setup Combat_Dock");
    EXPECT_FALSE(Engine::Scenes::Find("Dock"));
    params->Teardown();
}

/// Content that holds the scene in which the player picks a faction.
class FactionSceneTest : public ContentFixture {
protected:
    void SetUp() override {
        Publish({{"bundles/ftue/bundle.yaml", "tags: [starter_dlc]"},
                 {"bundles/ftue/ftue.yaml", "scene: FTUE_Faction_scn\nobjects: [{name: Stage}]"}});
        SetUpBundles();
    }
};

// The faction choice's loader lets its scene come up once it is first updated and reports it loaded once it is there;
// a scene that cannot load is told as a content error, and the loader goes on waiting.
TEST_F(FactionSceneTest, TheFactionChoicesSceneIsLoadedOrItsFailureToldAndWaitedOn) {
    const std::string remote =
        "Android/" + m_bundles->AssetManifestInstance()->AssetBundles.At("ftue")->File()->FileName().Str();
    Serve(remote, {DevServer::Response::Text("", 500)});
    const auto failing = Make<FactionSelectSceneStateAssetLoader>(*m_services);
    failing->BeginLoading();
    const auto told = [&] {
        for (const auto& error : Errors()) {
            if (error->Description == "Failed to load scene FTUE_Faction_scn") return error;
        }
        return Ref<ErrorInfo>();
    };
    ASSERT_TRUE(Await([&] { return told() != nullptr; }));
    EXPECT_TRUE(told().Is<DlcErrorInfo>());
    EXPECT_FALSE(failing->Update(0));
    StepFrames(3);
    EXPECT_FALSE(failing->Update(0)) << "it never ends";
    EXPECT_FALSE(Engine::Scenes::Find("FTUE_Faction_scn"));

    Serve(remote, AsText(ReadFile(m_content->BundleFile("ftue"))));
    const auto loader = Make<FactionSelectSceneStateAssetLoader>(*m_services);
    loader->BeginLoading();
    const Ref<IAssetBundleInstance> bundle = m_bundles->AssetManifestInstance()->AssetBundles.At("ftue");
    ASSERT_TRUE(Await([&] { return bundle->Status() == AssetStatus::Loaded; }));
    // The bundle is loaded by now, so these ten frames give the scene its chance to come up; that
    // it is still absent shows the hold.
    StepFrames(10, 0);
    EXPECT_FALSE(Engine::Scenes::Find("FTUE_Faction_scn")) << "held back until the loader is first updated";
    // The first Update lifts the hold, but the scene may need more frames to come up, so Update is
    // called until it gives true.
    EXPECT_TRUE(Await([&] { return loader->Update(0); }));
    EXPECT_TRUE(Engine::Scenes::Find("FTUE_Faction_scn"));
}

TEST_F(AssetBundleManagerTest, ABundleThatNeverOpensIsFetchedFourTimesThenReportedAsCorrupted) {
    // The false body has the size the manifest expects, so the download is accepted and the
    // failure comes when the bundle is opened. A body of another size fails as a download instead,
    // after 3 requests rather than the 4 expected here.
    const auto size = std::filesystem::file_size(m_content->BundleFile("ships"));
    Serve(RemotePath("ships"), std::string(size, 'x'));
    ASSERT_EQ(LoadAndRelease("Frigate"), AssetStatus::Error);
    EXPECT_EQ(RequestsFor(RemotePath("ships")), 4);
    EXPECT_TRUE(BundleUtility::ShouldPerformCrcCheck());
    EXPECT_EQ(At(Errors(), 0)->ErrorPriority, ErrorPriority::AssetDbCorrupted);
    EXPECT_EQ(At(Errors(), 0)->Description,
              "Failed to Load Asset Bundle: Error loading Asset Bundle. File exists on disk but failed to load " +
                  Bundle("ships")->File()->FileName());
}

TEST_F(AssetBundleManagerTest, TaggedBundlesSucceedOnceTheirFilesAreThereAndNameTheOneThatFailed) {
    const auto fetch = [&] {
        return Finish(RequestTaggedDlcBundlesOperation::Create(*m_bundles, {"starter_dlc"}, DownloadPriority::Normal));
    };
    // The tag is on ships, and art is reached as its dependency. Art still downloads, so the
    // message names ships as the one that failed.
    Serve(RemotePath("ships"), {DevServer::Response::Text("", 500)});
    EXPECT_EQ(fetch()->Exception()->Message(),
              "Requesting Tagged DLC Bundles failed: Failed to download file: " + Bundle("ships")->File()->FileName());
    EXPECT_EQ(RequestsFor(RemotePath("art")), 1) << "a tagged bundle's dependencies come with it";

    Serve(RemotePath("ships"), AsText(ReadFile(m_content->BundleFile("ships"))));
    EXPECT_TRUE(fetch()->Succeeded());
    const auto present =
        RequestTaggedDlcBundlesOperation::Create(*m_bundles, {"starter_dlc"}, DownloadPriority::Normal);
    StepFrames(1, 0);
    EXPECT_TRUE(present->Succeeded()) << "with every file there it succeeds in its first frame";
}

TEST_F(AssetBundleManagerTest, AnAssetOfAnotherKindAndAMissingShaderCollectionFail) {
    // Frigate is a scene object, so its bundle loads but gives no shader collection. The error
    // text tells this case apart from a bundle that failed to load. The handle ends in Error and
    // is still given back.
    const auto handle = m_bundles->RequestAsset<Engine::ShaderVariantCollection>("Frigate");
    Settle();
    EXPECT_EQ(handle->Status(), AssetStatus::Error);
    m_bundles->ReleaseAssetHandle(handle);
    EXPECT_EQ(Errors().back()->Description,
              "Failed to Load Asset Bundle: Failed to load Asset: Frigate.  Asset Bundle [" +
                  Bundle("ships")->File()->FileName() + "] loaded, but the asset was null.");

    // The exception is there as soon as Create returns; no frame is stepped for an unknown
    // collection.
    const auto warm = WarmShadersOperation::Create(*m_bundles, "Unknown");
    EXPECT_EQ(warm->Exception()->Message(), "Error loading shader collection");
}

TEST_F(AssetBundleManagerTest, ALaterStartFetchesOnlyWhatIsDamaged) {
    ASSERT_EQ(LoadAndRelease("Frigate"), AssetStatus::Loaded);
    // This count is the base for the rest: a second start with the files on disk leaves it at 3,
    // and one damaged file raises it by 1 to 4.
    ASSERT_EQ(Requests().size(), 3u);
    SetUpBundles();
    EXPECT_EQ(LoadAndRelease("Frigate"), AssetStatus::Loaded);
    EXPECT_EQ(Requests().size(), 3u);

    SetUpBundles();
    // The file is damaged after the start and before the load, so it is the load that has to
    // notice. It fetches the file once more and succeeds without reporting an error.
    WriteFile(Bundle("art")->File()->LocalPath(), "noise");
    EXPECT_EQ(LoadAndRelease("Frigate"), AssetStatus::Loaded);
    EXPECT_EQ(Requests().size(), 4u);
    EXPECT_TRUE(BundleUtility::ShouldPerformCrcCheck());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AssetBundleManagerTest, AFailedDependencyFailsTheAssetAndHoldsNothing) {
    // A download of another size than the manifest's is a failed attempt: it never replaces the bundle.
    Serve(RemotePath("art"), "noise");
    // The 5 bytes of "noise" do not match the expected size, so art is tried 3 times and then
    // given up, and Frigate fails with it. Once the real file is served, the same request
    // succeeds, so the failure is not remembered.
    EXPECT_EQ(LoadAndRelease("Frigate"), AssetStatus::Error);
    EXPECT_EQ(RequestsFor(RemotePath("art")), 3);
    EXPECT_EQ(At(Errors(), 0)->ErrorPriority, ErrorPriority::DlcOperation);
    EXPECT_TRUE(At(Errors(), 0)->Description.StartsWith("Failed to Load Asset Bundle: "));
    EXPECT_FALSE(m_bundles->AreTemporaryResourcesAllocated());

    Serve(RemotePath("art"), AsText(ReadFile(m_content->BundleFile("art"))));
    EXPECT_EQ(LoadAndRelease("Frigate"), AssetStatus::Loaded);
}

TEST_F(AssetBundleManagerTest, SweepsOnlyWhenNothingIsHeldAndKeepsPlaceholders) {
    m_bundles->LoadAllPlaceholderAssets();
    const auto handle = m_bundles->RequestAsset("Frigate");
    // The sweep is asked for once, while Frigate is held, and has to wait: after three frames
    // ships is still loaded. Giving back the handle lets that same request go through without
    // asking again.
    m_bundles->InitiateUnloadUnusedAssets();
    Settle();
    StepFrames(3, 0);
    EXPECT_EQ(Bundle("ships")->Status(), AssetStatus::Loaded);

    m_bundles->ReleaseAssetHandle(handle);
    StepFrames(3, 0);
    EXPECT_EQ(Bundle("ships")->Status(), AssetStatus::NotLoaded);
    EXPECT_EQ(Bundle("art")->Status(), AssetStatus::Loaded);
    // Ships is unloaded by now, yet the placeholder that came from it can still be reached through
    // the released handle.
    EXPECT_EQ(handle->Placeholder().As<SceneObject>()->Name(), "Crate");
}

TEST_F(AssetBundleManagerTest, ASceneWaitsForItsActivation) {
    // The option false holds back the activation. The wait for ships and the five frames after it
    // show that the load is not merely slow: it stays unfinished until SetAllowSceneActivation.
    const auto load = m_bundles->LoadScene("Dock", {Engine::LoadSceneMode::Additive, false});
    ASSERT_TRUE(Await([&] { return Bundle("ships")->Status() == AssetStatus::Loaded; }));
    StepFrames(5, 0);
    EXPECT_FALSE(load->IsFinished());
    // Its time counts in milliseconds while it waits, and stops as it ends.
    const int64_t waited = load->TimeInOperation();
    Clock::Step(1.5);
    // A step of 1.5 s on the clock is 1500 ms; the tolerance of 1 leaves room for both readings
    // being whole milliseconds.
    EXPECT_NEAR(static_cast<double>(load->TimeInOperation()), static_cast<double>(waited + 1500), 1.0);

    load->SetAllowSceneActivation(true);
    EXPECT_TRUE(Finish(load)->Succeeded());
    const int64_t took = load->TimeInOperation();
    Clock::Step(2);
    EXPECT_EQ(load->TimeInOperation(), took);
    EXPECT_TRUE(SceneObject::Find("Crane"));
    m_bundles->UnloadSceneDelayed("Dock");
    Settle();
    EXPECT_FALSE(SceneObject::Find("Crane"));
    EXPECT_THROW(m_bundles->LoadScene("Nowhere", {}), AssetNotFoundException);
    EXPECT_EQ(Errors().back()->Description, "The requested scene asset (\"Nowhere\") does not exist in the manifest");
}

TEST_F(AssetBundleManagerTest, AHandleFromBeforeARestartCanStillBeGivenBack) {
    const auto handle = m_bundles->RequestAsset("Frigate");
    // The bundles are set up anew while the handle stems from the first set-up. Giving it back
    // must be accepted, whereas releasing a handle twice throws.
    SetUpBundles();
    EXPECT_NO_THROW(m_bundles->ReleaseAssetHandle(handle));
}

TEST_F(AssetBundleManagerTest, AFailedBackgroundDownloadRaisesOneBootError) {
    // Art does not carry the starter tag but comes with ships as its dependency, and it has to
    // arrive even though ships fails. The wait is on the downloader, as the test keeps no
    // reference to the service.
    Serve(RemotePath("ships"), {DevServer::Response::Text("", 500)});
    Make<BackgroundDLCService>(*m_services)->Start();
    ASSERT_TRUE(Await([&] { return !m_downloader->HasDownloads(); }));
    StepFrames(3, 0);

    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0]->ErrorPriority, ErrorPriority::Boot);
    EXPECT_TRUE(Errors()[0]->LogToServer());
    EXPECT_EQ(Bundle("art")->File()->Status(), FileStatus::Downloaded);
}

// The first session's content follows the faction picked: the insurgents' in any letter case, the other faction's
// for every other name.
TEST_F(ContentFixture, TheFactionPickedFetchesItsOwnFirstSessionContent) {
    Publish({
        {"bundles/insurgents/bundle.yaml", "tags: [ftue_dlc_cmw]"},
        {"bundles/insurgents/a.yaml", "object: Scout"},
        {"bundles/dominion/bundle.yaml", "tags: [ftue_dlc_dom]"},
        {"bundles/dominion/b.yaml", "object: Lancer"},
    });
    SetUpBundles();
    const auto file = [&](const char* name) {
        return m_bundles->AssetManifestInstance()->AssetBundles.At(name)->File();
    };
    const auto fetched = [&](const char* name) { return file(name)->Status() == FileStatus::Downloaded; };
    const auto background = Make<BackgroundDLCService>(*m_services);

    background->PickFTUEFaction("iNSURGENCY");
    ASSERT_TRUE(Await([&] { return !m_downloader->HasDownloads(); }));
    EXPECT_TRUE(fetched("insurgents"));
    EXPECT_EQ(file("insurgents")->Priority(), DownloadPriority::Background) << "behind what the player waits for";
    // This check has to come before the second pick: None is not the insurgents' name, so it
    // fetches dominion.
    EXPECT_FALSE(fetched("dominion"));

    background->PickFTUEFaction("None");
    ASSERT_TRUE(Await([&] { return !m_downloader->HasDownloads(); }));
    EXPECT_TRUE(fetched("dominion"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AssetBundleManagerTest, PoolsServeWaitingFetchesAndReuseCopies) {
    const auto pool = Make<StreamedAssetsPool>(*m_services);
    std::vector<Ref<SceneObject>> copies;
    const auto fetch = [&] { pool->Fetch("Crate", [&](const auto& copy) { copies.push_back(copy); }); };
    // Both fetches are made before the template is there, so they wait and are served once the
    // load settles, each with a copy of its own.
    fetch();
    fetch();
    Settle();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], copies[1]);

    pool->Release("Crate", copies[0]);
    // The copy given back is handed out again at once, without waiting for a load. The two active
    // objects are then copies[1] and the reused copies[0].
    fetch();
    EXPECT_EQ(At(copies, 2), copies[0]);
    EXPECT_EQ(pool->TAFGetTotalActiveObjects(), 2);
    EXPECT_FALSE(m_bundles->AreTemporaryResourcesAllocated());
    pool->Dispose();
}

TEST_F(AssetBundleManagerTest, FetchesStillWaitingWhenThePoolsCloseAreNeverServed) {
    const auto pool = Make<StreamedAssetsPool>(*m_services);
    int served = 0;
    pool->Fetch("Frigate", [&](const auto&) { ++served; });
    // The pool closes while Frigate is still being loaded. The load then settles and two more
    // frames pass, so a late callback would raise the count.
    pool->Dispose();
    Settle();
    StepFrames(2, 0);
    EXPECT_EQ(served, 0);
    EXPECT_FALSE(m_bundles->AreTemporaryResourcesAllocated()) << "the template's request is let go";
}

TEST_F(AssetBundleManagerTest, AnInstantiatorShowsTheTemplateThatWasNamedLast) {
    const auto holder = SceneObject::Create("Holder");
    holder->AddComponent<SceneObjectServiceContextComponent>()->SetServices(*m_services);
    const auto instantiator = holder->AddComponent<AssetInstantiator>();
    instantiator->SetPrefabName("Frigate");
    StepFrames(1, 0);
    // The name changes one frame after Frigate was asked for. Whichever template arrives first,
    // one child may be left, and it has to be a Crate; its name is matched by the start, so a copy
    // may carry a suffix.
    instantiator->SetPrefabName("Crate");
    Settle();

    ASSERT_EQ(holder->ChildCount(), 1);
    EXPECT_TRUE(holder->Children()[0]->Name().StartsWith("Crate"));
    instantiator->SetPrefabName("");
    StepFrames(2, 0);
    EXPECT_EQ(holder->ChildCount(), 0);
    EXPECT_FALSE(m_bundles->AreTemporaryResourcesAllocated());
}

/// Takes 0.2 s of the clock to be copied: more than the whole budget of a frame.
class SlowToCopy final : public Engine::Component {
public:
    // Describe lists the fields that content may set, here just the base's, and together with the
    // registration in SetUp it lets a bundle write SlowToCopy with an empty body.
    static void Describe(Fields<SlowToCopy>& fields) { fields.Base<Engine::Component>(); }

private:
    void OnWake() override { Clock::Step(0.2); }
};

class InstantiationBudgetTest : public AssetBundleManagerTest {
protected:
    void SetUp() override {
        // The type is registered before the bundles are set up, so that content naming it can be
        // read. The base's SetUp is replaced and not called: Frigate, Crate and the ships bundle
        // do not exist in this test.
        Engine::ContentTypes().Add<SlowToCopy>();
        Publish({
            {"bundles/art/bundle.yaml", "tags: [stay_in_memory]"},
            {"bundles/art/slow.yaml", "object: Slow\nSlowToCopy: {}"},
        });
        SetUpBundles();
    }
};

TEST_F(InstantiationBudgetTest, TheBundlesInstantiatorAndTheBudgetedOnesSpendOneBudgetForEachFrame) {
    // The template is loaded and held for the whole test, so the copies below wait for the budget
    // alone and not for a load.
    const auto kept = m_bundles->RequestAsset<SceneObject>("Slow");
    Settle();
    const auto slow = kept->Asset().As<SceneObject>();
    ASSERT_TRUE(slow);
    const auto holder = SceneObject::Create("Holder");
    holder->AddComponent<SceneObjectServiceContextComponent>()->SetServices(*m_services);
    const auto shown = holder->AddComponent<AssetInstantiator>();
    StepFrames(1, 0);
    const auto owner = SceneObject::Create("Owner"), otherOwner = SceneObject::Create("OtherOwner");

    // The bundles' instantiator makes the first copy of a frame; what it spent leaves a budgeted one waiting.
    shown->SetPrefabName("Slow");
    // The first copy of a frame is made even though its 0.2 s exceed the budget; otherwise so slow
    // a template could not be shown at all. The budgeted instantiator that follows in the same
    // frame finds nothing left.
    EXPECT_TRUE(shown->IsInstantiated());
    const auto budgeted = Make<BundledAssetInstantiator>(slow);
    budgeted->LoadObject(owner);
    EXPECT_EQ(owner->ChildCount(), 0);
    StepFrames(1, 0);
    EXPECT_EQ(owner->ChildCount(), 1) << "the first copy of the next frame";

    // And the other way round.
    StepFrames(1, 0);
    const auto other = Make<BundledAssetInstantiator>(slow);
    other->LoadObject(otherOwner);
    EXPECT_EQ(otherOwner->ChildCount(), 1);
    // Clearing the name first drops the copy on show, so that naming Slow again asks for a new
    // one. The budgeted copy has spent this frame, so the new one has to wait for the next.
    shown->SetPrefabName("");
    shown->SetPrefabName("Slow");
    EXPECT_FALSE(shown->IsInstantiated());
    StepFrames(1, 0);
    EXPECT_TRUE(shown->IsInstantiated());
    m_bundles->ReleaseAssetHandle(kept);
}

}  // namespace
}  // namespace Brask
