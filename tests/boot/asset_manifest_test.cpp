/*
 * Tests how an asset manifest is fetched, checked and turned into bundles and files on disk. Some
 * tests build the manifest in memory and pass it to an instance; others serve JSON from the
 * fixture's server and run the whole fetch. Files placed beforehand in the local or embedded
 * folder decide what counts as already there, and the count of requests shows what was downloaded
 * again. Time moves only through the stepped clock where a test depends on it.
 */
#include "boot/content/dlc_utility.h"
#include "boot/content/download/dlc_download_operation.h"
#include "boot/content/operations/request_content_operations.h"
#include "content_fixture.h"
#include "core/crypto.h"

namespace Brask {
namespace {

using AssetManifestTest = ContentFixture;
using Names = std::vector<String>;

// Builds one bundle, "ui", and returns the name of the variant picked for the device's specifiers.
// A variant is named after its specifiers, so an empty list gives "ui." with nothing after the
// dot. Exceptions pass through to the caller, which the conflict and missing cases rely on.
String ChosenVariant(const std::vector<Names>& variants, const Names& device = {"high", "fr"}) {
    AssetManifest manifest;
    auto& bundle = manifest.AssetBundles.emplace_back();
    bundle.Name = "ui";
    for (const Names& specifiers : variants) {
        auto& variant = bundle.Variants.emplace_back();
        variant.Name = String("ui.") + Join(".", specifiers);
        variant.Specifiers = specifiers;
    }
    return Make<AssetManifestInstance>(manifest, device, "")->AssetBundles.At("ui")->Variant().Name;
}

TEST_F(AssetManifestTest, ChoosesTheBestMatchingAndLeastSpecifiedVariant) {
    // Against high and fr the variants match 1, 2 and 1 specifiers, so the second wins.
    EXPECT_EQ(ChosenVariant({{"high", "en"}, {"high", "fr"}, {"low", "fr"}}), "ui.high.fr");
    // Neither variant matches anything; the tie at zero goes to the one with fewer specifiers.
    EXPECT_EQ(ChosenVariant({{"low"}, {}}), "ui.");
    EXPECT_EQ(ChosenVariant({{"high", "en"}, {"fr", "fr"}}), "ui.fr.fr") << "a specifier listed twice counts twice";
    EXPECT_EQ(ChosenVariant({{"high"}, {}}, {}), "ui.") << "with no specifiers the least specified variant wins";
    // Both match nothing and both have one specifier, so neither rule separates them.
    EXPECT_THROW(ChosenVariant({{"high"}, {"low"}}, {}), ConflictingVariantsException);

    // Catches the base error to compare its text; the exact type is checked separately by
    // EXPECT_THROW. If nothing is thrown the empty result fails the comparison.
    const auto message = [](const std::vector<Names>& variants) -> std::string {
        try {
            ChosenVariant(variants);
        } catch (const Error& error) {
            return error.Message();
        }
        return {};
    };
    EXPECT_EQ(message({{"high"}, {"fr"}}),
              "2 AssetBundles have same matching value for specifiers high, fr. Matching bundles are: ui.high, ui.fr");
    EXPECT_THROW(ChosenVariant({{"high"}, {"fr"}}), ConflictingVariantsException);
    EXPECT_EQ(message({}), "No matching AssetBundles found for specifiers high, fr.");
    EXPECT_THROW(ChosenVariant({}), MissingVariantsException);
}

TEST_F(AssetManifestTest, UsesAManifestAlreadyKeptAndFailsOnAnErrorAnswer) {
    // The file stands under the manifest's local name before the fetch, and it gives no commit, so
    // the commit checked below can't have come from it.
    WriteFile(DlcUtility::LocalFilePath("manifest.json"),
              R"({"AssetBundles": [{"Name": "a", "Variants": [{"Name": "a1"}]}]})");
    const auto kept = FetchManifest();
    ASSERT_TRUE(kept->Succeeded());
    EXPECT_TRUE(kept->ManifestInstance->AssetBundles.Contains("a"));
    EXPECT_EQ(kept->ManifestInstance->Commit, "c1") << "the commit is the answer's";
    EXPECT_TRUE(Requests().empty()) << "a kept manifest is not downloaded again";

    // The kept manifest is still on disk here, yet the fetch fails: a failed index answer is not
    // covered by the local copy.
    Route("/assetmanifest/getassetmanifest/{version}/Android/secret",
          [](const auto&) { return DevServer::Response::Text("", 500); });
    EXPECT_EQ(FetchManifest()->Exception()->Message(), "Error fetching asset manifest index data");
}

TEST_F(AssetManifestTest, ABundleThatShipsWithTheProgramIsTakenFromItsFolderUnlessDownloaded) {
    // The index holds one name per line. It lists e1 and d1, d1 also has a downloaded copy, and r1
    // is in neither place, which gives the three cases below.
    WriteFile(EmbeddedDLCUtility::EmbeddedAssetPath() / EmbeddedDLCUtility::EMBEDDED_ASSET_INDEX_FILE_NAME, "e1\nd1\n");
    WriteFile(DlcUtility::LocalFilePath("d1"), "x");
    AssetManifest manifest;
    for (const char* name : {"e1", "d1", "r1"}) manifest.AssetBundles.push_back({name, {{.Name = name}}});
    const auto instance = Make<AssetManifestInstance>(manifest, Names{}, "");
    const auto file = [&](const char* name) { return instance->AssetBundles.At(name)->File(); };

    EXPECT_EQ(file("e1")->LocalPath(), EmbeddedDLCUtility::EmbeddedAssetPath() / "e1");
    // This test writes no e1 file, only its line in the index, and that is enough for the status.
    EXPECT_EQ(file("e1")->Status(), FileStatus::Downloaded);
    EXPECT_EQ(file("d1")->LocalPath(), DlcUtility::LocalFilePath("d1"));
    EXPECT_EQ(file("r1")->LocalPath(), DlcUtility::LocalFilePath("r1"));
    EXPECT_NE(file("r1")->Status(), FileStatus::Downloaded);
}

TEST_F(AssetManifestTest, ChecksumsAreOnForTheConfiguredWindowAfterADamagedBundle) {
    EXPECT_FALSE(BundleUtility::ShouldPerformCrcCheck()) << "none at start";
    // The unset case must run first, since the setting made in the second round would hide the
    // default of 300 seconds.
    for (const auto& [configured, window] : {std::pair{std::optional<int>(), 300}, {std::optional(20), 20}}) {
        if (configured) {
            BraskClientConfig::Instance().GetConfigData()->FeatureConfigInt.Set(
                BraskClientConfig::FeatureCrcCheckDuration, *configured);
        }
        BundleUtility::PerformCrcChecksForDefaultInterval();
        // The window includes its last second: with 20 configured, checks are on at 20 and off at
        // 21.
        Clock::Step(window);
        EXPECT_TRUE(BundleUtility::ShouldPerformCrcCheck()) << window;
        Clock::Step(1);
        EXPECT_FALSE(BundleUtility::ShouldPerformCrcCheck()) << window;
    }
}

TEST_F(AssetManifestTest, AContentDownloadEndsWhenEveryFileIsThereAndTriesAFileFiveTimes) {
    const auto busy = DevServer::Response::Text("busy", 500);
    Serve("Android/first", "first");
    // Four failures and then a good body, so only the fifth and last attempt can succeed.
    Serve("Android/second", {busy, busy, busy, busy, Body("late")});
    const auto download = Finish(DlcDownloadOperation::Create(*m_downloader, Location(), {"first", "second"}));
    EXPECT_TRUE(download->Succeeded());
    EXPECT_EQ(ReadTextFile(DlcUtility::LocalFilePath("first")), "first");
    EXPECT_EQ(ReadTextFile(DlcUtility::LocalFilePath("second")), "late");
    EXPECT_EQ(RequestsFor("Android/second"), 5);
}

TEST_F(AssetManifestTest, ResolvesCyclesDepthFirstAndClearsStaleFiles) {
    Serve("Android/manifest.json", R"({"AssetBundles": [
        {"Name": "a", "Variants": [{"Name": "a1", "Dependencies": ["b", "d"]}]},
        {"Name": "b", "Variants": [{"Name": "b1", "Dependencies": ["a", "c"]}]},
        {"Name": "c", "Variants": [{"Name": "c1"}]}, {"Name": "d", "Variants": [{"Name": "d1"}]}],
        "AudioAssetListings": [{"AssetName": "ui.bnk"}]})");
    // The kept names are both listed in the manifest, audio under its own subfolder. Of the stale
    // ones, a1.tmp shows that a leftover goes even when the file it is named after stays.
    const Names kept = {"a1", "Audio/ui.bnk"}, stale = {"a0", "a1.tmp", "Audio/old.bnk"};
    for (const auto& names : {kept, stale}) {
        for (const String& name : names) WriteFile(DlcUtility::LocalFilePath(name), "x");
    }
    const auto exists = [](const String& name) { return FileExists(DlcUtility::LocalFilePath(name)); };

    const auto manifest = FetchManifest()->ManifestInstance;

    // From a the walk takes b, skips b's link back to a, takes c, and then d. Breadth first would
    // give b1, d1, c1.
    Names order;
    for (const auto& each : manifest->AssetBundles.At("a")->AllDependencies()) order.push_back(each->Variant().Name);
    EXPECT_EQ(order, (Names{"b1", "c1", "d1"}));
    // Waits for the stale files to go before checking the kept ones; checked earlier, those could
    // pass before any clearing had happened.
    EXPECT_TRUE(Await([&] { return std::ranges::none_of(stale, exists); }));
    EXPECT_TRUE(std::ranges::all_of(kept, exists));
    EXPECT_TRUE(exists("manifest.json"));
}

TEST_F(AssetManifestTest, RefusesUnsoundManifestsAndNamesThatLeaveTheFolder) {
    const Path victim = DlcUtility::DlcFolder().parent_path().parent_path() / "victim";
    WriteFile(victim, "mine");
    // The cases are names that climb out or are absolute, references to unknown bundles, duplicate
    // bundles and assets, and text that isn't JSON.
    for (const char* manifest : {
             R"({"AssetBundles": [{"Name": "a", "Variants": [{"Name": "../victim"}]}]})",
             R"({"AudioAssetListings": [{"AssetName": "../../victim"}]})",
             R"({"VideoAssetListings": [{"AssetName": "/victim"}]})",
             R"({"AssetListings": [{"AssetName": "x", "AssetBundleName": "unknown"}]})",
             R"({"AssetBundles": [{"Name": "a", "Variants": [{"Name": "a1"}]},
                                  {"Name": "a", "Variants": [{"Name": "a2"}]}]})",
             R"({"AssetBundles": [{"Name": "a", "Variants": [{"Name": "a1"}]}],
                 "AssetListings": [{"AssetName": "x", "AssetBundleName": "a"},
                                   {"AssetName": "x", "AssetBundleName": "a"}]})",
             R"({"AssetBundles": [{"Name": "a", "Variants": [{"Name": "a1", "Dependencies": ["unknown"]}]}]})",
             "<html>",
         }) {
        Serve("Android/manifest.json", manifest);
        EXPECT_FALSE(FetchManifest()->Succeeded()) << manifest;
    }
    // One request for each of the eight manifests: a kept one would have spared the next round its
    // request, and a refusal is not retried as a failed download is.
    EXPECT_EQ(RequestsFor("Android/manifest.json"), 8) << "a refused manifest is not kept";

    // Now the name of the manifest file itself climbs out of the folder.
    NameManifest("../victim");
    EXPECT_FALSE(FetchManifest()->Succeeded());
    EXPECT_EQ(ReadTextFile(victim), "mine");
}

TEST_F(AssetManifestTest, GivesUpOnAMissingManifestAfterFiveAttempts) {
    EXPECT_EQ(FetchManifest()->Exception()->Message(),
              "FetchAssetManifestOperation failed: DlcDownloadOperation failed to download files");
    // Counts every recorded request, so nothing beyond the five attempts was asked for.
    EXPECT_EQ(Requests().size(), 5u);
}

TEST_F(AssetManifestTest, FetchesOnlyTheLooseFilesThatAreMissingOrDamaged) {
    AssetManifest listed;
    for (const char* name : {"sound", "damaged", "missing"}) {
        // Each file's served body is its own name, so the MD5 of the name is the right checksum.
        // "sound" on disk matches it, while "noise" in place of "damaged" does not.
        listed.AudioAssetListings.push_back({name, ToHex(Md5(AsBytes(name)))});
        Serve(std::string("Android/Audio/") + name, name);
    }
    // Never served, so its download must fail. The audio request still succeeds because it leaves
    // the video listing alone.
    listed.VideoAssetListings.push_back({"gone", "00"});
    WriteFile(DlcUtility::LocalFilePath("Audio/sound"), "sound");
    WriteFile(DlcUtility::LocalFilePath("Audio/damaged"), "noise");
    const auto manifest = Make<AssetManifestInstance>(listed, Names{}, "");

    EXPECT_TRUE(Finish(RequestAudioAssetsOperation::Create(*m_downloader, Location(), *manifest))->Succeeded());
    // The two are "damaged" and "missing". Checked before the video request, which would add its
    // own.
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(ReadTextFile(DlcUtility::LocalFilePath("Audio/damaged")), "damaged");
    EXPECT_EQ(Finish(RequestVideoAssetsOperation::Create(*m_downloader, Location(), *manifest))->Exception()->Message(),
              "Requesting Video Asset failed: Failed to download file: gone");
}

}  // namespace
}  // namespace Brask
