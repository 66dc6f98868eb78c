/*
 * Runs downloads against the fixture's development server, which can stall, drop or refuse an
 * answer, and checks the states, files, reports and requests that follow. Tests work at three
 * levels: a Download started by hand on a network of the test's own, a DownloadRequest placed in a
 * queue, and a FileTracker, which adds repeated tries and checks of size and digest. Answers are
 * set with Serve before the download that needs them, and a name that was not served fails. Work
 * in progress is moved on with Await, Drain or StepFrames, while refusals are expected at once,
 * within the starting call.
 */
#include "boot/content/background_dlc_service.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/download/download_request.h"
#include "boot/frontend/data_states.h"
#include "content_fixture.h"
#include "core/crypto.h"
#include "engine/platform/device.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/disk_space_utils.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "states/stately/stately_state.h"

namespace Brask {
namespace {

using DevServer::Fault;
using DevServer::Response;

class DownloaderTest : public ContentFixture {
protected:
    // The name is both the end of the address and the local file name, so two requests queued
    // under one name aim at the same file.
    Ref<DownloadRequest> Queue(const String& name, DownloadPriority priority = DownloadPriority::Normal) {
        auto request = DownloadRequest::CreateRequest(*m_downloader, m_server.Url("/content/") + name.Str(),
                                                      DlcUtility::LocalFilePath(name), priority);
        request->StartDownload();
        return request;
    }
    // The size of 0 declares nothing: bodies of differing lengths are accepted through this
    // helper. A test that checks sizes has to build its own tracker.
    Ref<FileTracker> Track(const String& name, std::optional<String> md5 = std::nullopt) {
        auto file = Make<FileTracker>(DlcUtility::LocalFilePath(name), name, 0, md5);
        file->Download(*m_downloader, m_server.Url("/content/"), DownloadPriority::Normal);
        return file;
    }
    // Five stalled downloads occupy the whole queue, so a sixth stays Queued. If the queue gained
    // a slot, this list would have to grow too, or the tests that need a waiting download would
    // see it start. The single answer is given to all five requests.
    std::vector<Ref<DownloadRequest>> FillEverySlot() {
        Serve("stalled", {Response{.InjectedFault = Fault::Stall}});
        return {Queue("stalled"), Queue("stalled"), Queue("stalled"), Queue("stalled"), Queue("stalled")};
    }
    // A failed ASSERT leaves only this function, so after a timeout the test is marked as failed
    // but its next lines still run.
    void Drain() {
        ASSERT_TRUE(Await([&] { return !m_downloader->HasDownloads(); }));
    }
};

TEST_F(DownloaderTest, AFileAppearsWholeOrNotAtAll) {
    // Three full buffers and 7 bytes over, so the file takes several reads and ends in one that
    // does not fill the buffer.
    const std::string large(3 * Download::BUFFER_STREAM_SIZE + 7, 'x');
    Serve("large", large);
    Serve("cut", {Response{.Body = large, .InjectedFault = Fault::DropMidBody}});
    std::vector<int> counts;
    m_downloader->OnStatusUpdate += [&](const DownloaderStatus& status) { counts.push_back(status.Count); };

    // "missing" was never served, which makes it the case of a server that answers with a refusal,
    // as opposed to the connection that breaks in "cut".
    const auto whole = Queue("large"), cut = Queue("cut"), missing = Queue("missing");
    Drain();
    // These idle frames give the queue the chance to report zero again, which the count at the end
    // would catch.
    StepFrames(5, 0);

    EXPECT_EQ(whole->State(), DownloadState::Success);
    EXPECT_EQ(cut->State(), DownloadState::NetworkError);
    EXPECT_EQ(missing->State(), DownloadState::Failed);
    // A single file in the folder shows that neither failure left a part of a file behind, under
    // its own name or a temporary one.
    EXPECT_EQ(ListFiles(DlcUtility::DlcFolder()).size(), 1u);
    EXPECT_TRUE(ReadTextFile(whole->LocalFile()) == large);
    EXPECT_EQ(std::ranges::count(counts, 0), 1) << "one report after the last download";
}

/// Notes the requests that a download sends, and sends them on.
class RecordingNetwork final : public IDownloadNetwork {
public:
    bool DownloadsAllowed() const override { return m_network->DownloadsAllowed(); }
    bool RequestAllowed(const Ref<Download>& download) const override { return m_network->RequestAllowed(download); }
    void AskForPermission(const Ref<IDownloader>& downloader) override { m_network->AskForPermission(downloader); }
    // The request is kept as well as sent, so a test can still read its timeout after Start has
    // returned.
    void Send(const Ref<Engine::HttpRequest>& request) override {
        Sent.push_back(request);
        m_network->Send(request);
    }

    std::vector<Ref<Engine::HttpRequest>> Sent;

private:
    Ref<ControlledDownloadNetwork> m_network = Make<ControlledDownloadNetwork>();
};

// The Download is started directly, with no queue around it. The declared size here sets only the
// time allowed: the body has 15 bytes and the download still succeeds, since holding a file to its
// size is left to FileTracker.
TEST_F(DownloaderTest, AFileGetsAsLongAsItsSizeNeedsAtTheSlowestSpeedAndStillArrives) {
    Serve("huge", "small after all");
    const auto request = DownloadRequest::CreateRequest(*m_downloader, m_server.Url("/content/huge"),
                                                        DlcUtility::LocalFilePath("huge"), DownloadPriority::Normal);
    request->SetTotalBytes(int64_t{1} << 50);  // At a byte a second, far beyond any cap of days.
    const auto download = Make<Download>(request, 1);
    const auto network = Make<RecordingNetwork>();
    download->Start(*network);
    // This must be an ASSERT, because the next line reads the first element and an empty vector
    // has none.
    ASSERT_EQ(network->Sent.size(), 1u);
    // At one byte a second the seconds equal the bytes, so 2 to the power of 50 bytes give 2 to
    // the power of 50 seconds.
    EXPECT_EQ(network->Sent[0]->Timeout, TimeSpan::FromSeconds(std::ldexp(1.0, 50)));
    ASSERT_TRUE(Await([&] { return request->State() != DownloadState::Pending; }));
    EXPECT_EQ(request->State(), DownloadState::Success);
}

// A download may take as long as its size needs at the configured slowest speed, and never less than a minute.
TEST_F(DownloaderTest, AFilesTimeOutFollowsTheSlowestSpeedTheConfigurationAllows) {
    // Worked through: 59 bytes at a byte a second would give 59 seconds and are raised to the
    // minute; 6,000,000 bytes at 50,000 a second give 120 seconds, which is above the minute and
    // stands.
    const struct {
        int64_t Bytes, Speed, Seconds;
    } cases[] = {
        {59, 0, 60},
        {1'000, 0, 1'000},
        {6'000'000, 50'000, 120},
        {6'000'000, 0, 6'000'000},  // no speed given counts as a byte a second
    };
    for (const auto& each : cases) {
        const auto config = Make<ClientConfigData>();
        config->MinimumDownloadSpeed = each.Speed;
        // The configuration is a single shared object, so a speed set for one case would still
        // hold in the next. Each case therefore sets its own, zero included, and does so before
        // Start, which fixes the timeout of the request.
        BraskClientConfig::Instance().SetConfigFromServer(config);
        const auto request =
            DownloadRequest::CreateRequest(*m_downloader, m_server.Url("/content/sized"),
                                           DlcUtility::LocalFilePath("sized"), DownloadPriority::Normal);
        request->SetTotalBytes(each.Bytes);
        const auto download = Make<Download>(request, 1);
        const auto network = Make<RecordingNetwork>();
        download->Start(*network);
        ASSERT_EQ(network->Sent.size(), 1u);
        EXPECT_EQ(network->Sent[0]->Timeout, TimeSpan::FromSeconds(static_cast<double>(each.Seconds)))
            << each.Bytes << " at " << each.Speed;
        // The timeout is all that the case needs, so the download is ended here, before the next
        // case uses the same address and local path.
        download->Cancel(true);
    }
}

/// Takes every request and sends none.
class DeafNetwork final : public IDownloadNetwork {
public:
    bool DownloadsAllowed() const override { return true; }
    bool RequestAllowed(const Ref<Download>&) const override { return true; }
    void AskForPermission(const Ref<IDownloader>&) override {}
    // Returns with the request still unsent, which is the condition that the test below wants
    // Download to notice.
    void Send(const Ref<Engine::HttpRequest>&) override {}
};

// A request that the network never sent ends as a network error, and its slot is given up.
TEST_F(DownloaderTest, ARequestTheNetworkNeverSentEndsAsANetworkError) {
    const auto request = DownloadRequest::CreateRequest(*m_downloader, m_server.Url("/content/unsent"),
                                                        DlcUtility::LocalFilePath("unsent"), DownloadPriority::Normal);
    const auto download = Make<Download>(request, 1);
    int completions = 0;
    // Set before Start, because the completion is expected during that call. Counting the calls,
    // where a flag would do for one, also catches a completion told twice.
    download->OnDownloadComplete = [&](const Ref<Download>&) { ++completions; };
    download->Start(*Make<DeafNetwork>());
    // No frame is run between Start and this line, so the error has to be settled by the time
    // Start returns.
    EXPECT_EQ(request->State(), DownloadState::NetworkError);
    EXPECT_EQ(completions, 1);
}

// A file whose folder cannot be made ends as a file error, and leaves nothing behind.
TEST_F(DownloaderTest, AFileThatCannotBeWrittenEndsAsAFileError) {
    Serve("large", std::string(1000, 'x'));
    const Path folder = DlcUtility::LocalFilePath("blocked");
    // The folder above has to exist first, or the blocking file itself could not be written.
    CreateDirectories(folder.parent_path());
    // An ordinary file now holds the name that the download needs for its folder, so the folder
    // cannot be created and nothing can be opened beneath it.
    WriteFile(folder, "a file where the folder should be");
    const auto request = DownloadRequest::CreateRequest(*m_downloader, m_server.Url("/content/large"), folder / "large",
                                                        DownloadPriority::Normal);
    request->StartDownload();
    Drain();
    EXPECT_EQ(request->State(), DownloadState::FileError);
    EXPECT_FALSE(FileExists(folder / "large"));
    // The temporary file has the final name with a suffix added, so both names are checked.
    EXPECT_FALSE(FileExists(folder / ("large" + std::string(Download::TemporarySuffix))));
    // The obstacle must survive: a download may not delete or overwrite another file to make room
    // for its folder.
    EXPECT_EQ(ReadTextFile(folder), "a file where the folder should be");
}

// The queue's report adds up what its batch asks for, done and running alike, so that its progress is the share of
// the batch downloaded. Once the batch is over, the counters start from nothing again.
TEST_F(DownloaderTest, TheReportAddsUpTheBatchAndTheNextBatchStartsFromNothing) {
    Serve("first", std::string(3000, 'a'));
    // The stalled file keeps the batch open after the first has finished, so that a half-done
    // batch can be observed.
    Serve("second", {Response{.InjectedFault = Fault::Stall}});
    Serve("third", std::string(500, 'c'));
    Serve("fourth", std::string(200, 'd'));
    std::vector<DownloaderStatus> reports;
    m_downloader->OnStatusUpdate += [&](const DownloaderStatus& status) { reports.push_back(status); };
    // The size is declared before StartDownload, so the request adds its bytes to the batch from
    // the moment it is queued.
    const auto sized = [&](const char* name, int64_t bytes) {
        auto request = DownloadRequest::CreateRequest(*m_downloader, m_server.Url("/content/") + name,
                                                      DlcUtility::LocalFilePath(name), DownloadPriority::Normal);
        request->SetTotalBytes(bytes);
        request->StartDownload();
        return request;
    };
    const auto first = sized("first", 3000), second = sized("second", 1000);
    ASSERT_TRUE(Await([&] { return first->State() == DownloadState::Success; }));
    // The request can turn to Success before the queue has reported it, so one more frame is run
    // to bring the last report up to date.
    StepFrames(1);
    ASSERT_FALSE(reports.empty());
    // Both requests were queued before the first frame, so even the first report counts 3000 and
    // 1000 together.
    EXPECT_EQ(reports.front().RequestedBytes, 4000);
    EXPECT_EQ(reports.back().RequestedBytes, 4000);
    EXPECT_EQ(reports.back().DownloadedBytes, 3000);
    // 3000 bytes done out of 3000 + 1000 requested make 0.75. The finished file stays in both
    // sums, otherwise progress would fall back to 0 here.
    EXPECT_FLOAT_EQ(reports.back().Progress, 0.75f);

    m_downloader->CancelAllDownloads(true);
    StepFrames(2);
    EXPECT_EQ(second->State(), DownloadState::CancelledSilent);
    EXPECT_EQ(reports.back().Count, 0);
    EXPECT_EQ(reports.back().RequestedBytes, 0);
    EXPECT_EQ(reports.back().Progress, 0) << "the batch is over";

    // A batch that ends with its last file starts the next from nothing too.
    for (const auto& [name, bytes] : {std::pair{"third", 500}, std::pair{"fourth", 200}}) {
        reports.clear();
        // If the counters were carried over, the second pass would show 500 + 200 = 700 requested
        // bytes where 200 are expected.
        const auto request = sized(name, bytes);
        // Asked at once, before a small file may have come whole: a batch begun and ended between two of the queue's
        // updates is never reported.
        EXPECT_EQ(m_downloader->GetCurrentStatus().RequestedBytes, bytes) << name;
        ASSERT_TRUE(Await([&] { return request->State() == DownloadState::Success; }));
        // Runs the queue past the end of the batch, so the next pass begins a new one and does not
        // join this one.
        StepFrames(2);
    }
}

// With every slot held by a stalled download, what is queued here has to wait. Freeing one slot
// then lets the waiting files through one at a time, and the server's list of requests shows the
// order in which the queue chose them.
TEST_F(DownloaderTest, NormalWorkGoesBeforeBackgroundWork) {
    const auto running = FillEverySlot();
    Queue("last", DownloadPriority::Background);
    const auto promoted = Queue("second", DownloadPriority::Background);
    EXPECT_EQ(Queue("first")->State(), DownloadState::Queued);
    // Raising the priority puts "second" among the normal downloads but behind "first", which was
    // already there. It still passes "last", although that was queued before both.
    promoted->SetPriority(DownloadPriority::Normal);
    // Cancelled while it waits, so its name must not turn up among the requests at all.
    Queue("dropped")->Cancel();

    // Just one slot is freed. With two, a pair of downloads could run side by side and the order
    // of their requests would prove nothing.
    running[0]->Cancel();
    // "last" is the one in the background, so once it has been requested the others must have had
    // their turn.
    ASSERT_TRUE(Await([&] { return RequestsFor("last") == 1; }));

    auto order = Requests();
    std::erase(order, "stalled");
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "last"}));
    m_downloader->CancelAllDownloads(true);
    EXPECT_EQ(running[1]->State(), DownloadState::CancelledSilent);
}

TEST_F(DownloaderTest, ARetryKeepsItsPlaceInTheQueue) {
    // The first try fails with a 500 and the second stalls, which holds the retry in its running
    // state while the test looks at it.
    Serve("flaky", {Response::Text("busy", 500), Response{.InjectedFault = Fault::Stall}});
    const auto file = Track("flaky");
    ASSERT_TRUE(Await([&] { return RequestsFor("flaky") == 2; }));

    // Still one download: a retry counted as a new entry would make it two.
    EXPECT_EQ(m_downloader->GetCurrentStatus().Count, 1);
    // Without the argument the state becomes Cancelled, not CancelledSilent, and the tracker
    // counts it as a failure. A cancel through the tracker itself leads to NotDownloaded instead.
    m_downloader->CancelAllDownloads();
    EXPECT_EQ(file->Status(), FileStatus::DownloadFailed);
    EXPECT_EQ(file->DownloadStatus().State, DownloadState::Cancelled);
}

TEST_F(DownloaderTest, AStalledTryEndsTheTriesAtOnceAndAnotherDownloadStartsThemAnew) {
    // Shortens the time that a link may stand still, so the stall is recognised after about a
    // second. It has to be set before the downloads start.
    Engine::HttpSettings::Instance().LowSpeedTime = TimeSpan::FromSeconds(1);
    const std::string body(2 * Download::BUFFER_STREAM_SIZE, 's');
    // Answers are used up in order: the first request stalls halfway, and the request made by the
    // second Download call gets the whole body.
    Serve("stalls", {Response{.Body = body, .InjectedFault = Fault::StallMidBody}, Body(body)});
    // Two failures and then a good answer use exactly the three tries that a tracker has.
    Serve("busy", {Response::Text("busy", 500), Response::Text("busy", 500), Body("fine")});
    const auto stalled = Track("stalls"), busy = Track("busy");
    int64_t received = 0;
    m_downloader->OnStatusUpdate +=
        [&](const DownloaderStatus& status) { received = std::max(received, status.DownloadedBytes); };
    Drain();

    EXPECT_EQ(stalled->Status(), FileStatus::DownloadFailed);
    EXPECT_EQ(stalled->DownloadStatus().State, DownloadState::TimedOut);
    EXPECT_EQ(RequestsFor("stalls"), 1) << "no further minute is spent on the same link";
    EXPECT_GT(received, 0) << "what came before the stall is shown";
    EXPECT_EQ(busy->Status(), FileStatus::Downloaded) << "other failures keep their tries";
    EXPECT_EQ(RequestsFor("busy"), 3);

    // The same tracker is used again after its failure, which must neither block the new download
    // nor count against its tries.
    stalled->Download(*m_downloader, m_server.Url("/content/"), DownloadPriority::Normal);
    Drain();
    EXPECT_EQ(stalled->Status(), FileStatus::Downloaded);
    EXPECT_TRUE(ReadTextFile(stalled->LocalPath()) == body);
}

// Both wrong bodies arrive complete and without a network error, so the digest alone can reject
// them. A rejected body uses up a try like any other failure: "recovers" needs two, and "never"
// gives up after three.
TEST_F(DownloaderTest, AWrongDigestIsAFailedAttempt) {
    const String md5 = ToHex(Md5(AsBytes("right")));
    Serve("recovers", {Body("wrong"), Body("right")});
    // A lone answer is repeated for each request, so all three tries receive the same wrong body.
    Serve("never", "wrong");
    const auto recovers = Track("recovers", md5), never = Track("never", md5);
    Drain();

    EXPECT_EQ(recovers->Status(), FileStatus::Downloaded);
    EXPECT_EQ(ReadTextFile(recovers->LocalPath()), "right");
    EXPECT_EQ(never->Status(), FileStatus::DownloadFailed);
    EXPECT_EQ(RequestsFor("never"), 3);
    EXPECT_FALSE(FileExists(never->LocalPath()));
}

TEST_F(DownloaderTest, OnlyAFileOfTheDeclaredSizeIsKeptAndNoLargerOneIsEvenRead) {
    const std::string bundle(2 * Download::BUFFER_STREAM_SIZE, 'b');
    Serve("short", bundle.substr(0, 100));
    // Eight bytes more than declared, while "short" has 100 bytes where two whole buffers were
    // declared.
    Serve("long", bundle + "and more");
    Serve("right", bundle);
    const auto fetch = [&](const char* name) {
        // No digest is given, so the declared size is the one thing that tells these three files
        // apart.
        auto file = Make<FileTracker>(DlcUtility::LocalFilePath(name), name, std::ssize(bundle));
        file->Download(*m_downloader, m_server.Url("/content/"), DownloadPriority::Normal);
        return file;
    };
    const auto truncated = fetch("short"), oversized = fetch("long"), right = fetch("right");
    Drain();

    EXPECT_EQ(right->Status(), FileStatus::Downloaded);
    EXPECT_TRUE(ReadTextFile(right->LocalPath()) == bundle);
    for (const auto& refused : {truncated, oversized}) {
        EXPECT_EQ(refused->Status(), FileStatus::DownloadFailed) << refused->FileName();
        EXPECT_FALSE(FileExists(refused->LocalPath())) << refused->FileName();
    }
    EXPECT_EQ(ListFiles(DlcUtility::DlcFolder()).size(), 1u) << "no temporary file is left";
}

TEST_F(DownloaderTest, AFileCancelledWhileWaitingCanBeFetchedAgain) {
    // The returned references are dropped at once, yet the downloads go on holding their slots, so
    // the queue does not depend on the caller to keep them.
    FillEverySlot();
    Serve("waiting", "here at last");
    const auto file = Track("waiting");
    // The file has not started, so the tracker returns to NotDownloaded. DownloadFailed would mean
    // that a try had been made and lost.
    file->CancelDownload();
    EXPECT_EQ(file->Status(), FileStatus::NotDownloaded);

    // Frees the slots, without which the second request for the file would wait behind the stalled
    // ones.
    m_downloader->CancelAllDownloads(true);
    file->Download(*m_downloader, m_server.Url("/content/"), DownloadPriority::Normal);
    ASSERT_TRUE(Await([&] { return file->Status() == FileStatus::Downloaded; }));
    EXPECT_EQ(ReadTextFile(DlcUtility::LocalFilePath("waiting")), "here at last");
}

/// A network that the test permits or refuses; what it sends, the server holds unanswered.
class ScriptedDownloadNetwork final : public IDownloadNetwork {
public:
    bool DownloadsAllowed() const override { return AllowsDownloads; }
    bool RequestAllowed(const Ref<Download>&) const override { return AllowsRequests; }
    // Keeps a bare pointer for comparison only, so the record does not prolong the life of the
    // queue.
    void AskForPermission(const Ref<IDownloader>& downloader) override { Asked.push_back(downloader.Get()); }
    void Send(const Ref<Engine::HttpRequest>& request) override {
        ++Sent;
        request->Send();
    }

    // The two switches act at different points. With this one off, the queue waits and asks for
    // permission; with AllowsRequests off, a download that is about to start is refused and takes
    // the queue down with it.
    bool AllowsDownloads = true;
    bool AllowsRequests = true;
    std::vector<IDownloader*> Asked;
    int Sent = 0;
};

/// The queue's refusals: each owner hears one outcome a time, in order, and what was refused never starts.
class RefusingDownloaderTest : public ContentFixture {
protected:
    // The free space is set to a fixed figure, so the refusals do not depend on the machine that
    // runs the tests. The served files all stall, so a download that starts keeps its slot and its
    // reserved space.
    RefusingDownloaderTest() {
        Engine::Device::Status().SetAvailableDiskSpace(m_free);
        for (const char* name : {"room", "first", "second", "third"}) {
            Serve(name, {DevServer::Response{.InjectedFault = Fault::Stall}});
        }
    }
    // The device status is shared, so the invented figure is withdrawn before other tests use it.
    ~RefusingDownloaderTest() override { Engine::Device::Status().SetAvailableDiskSpace(std::nullopt); }

    // Both handlers are attached before StartDownload, because a refusal is told during that call.
    // The handler copies the name, as it may run long after this function has returned.
    Ref<DownloadRequest> Queue(const String& name, int64_t size) {
        auto request = DownloadRequest::CreateRequest(*m_queue, m_server.Url("/content/") + name.Str(),
                                                      DlcUtility::LocalFilePath(name), DownloadPriority::Normal);
        request->SetTotalBytes(size);
        const auto hear = [this, name](const Ref<IDownloadRequest>& heard) {
            m_heard.push_back(name + ":" + EnumName(heard->State()));
        };
        request->OnFailure = hear;
        request->OnSuccess = hear;
        m_queued.push_back(request->StartDownload());
        return request;
    }

    // 200 MiB. The size below is chosen so that one such download fits and two do not: if 100
    // bytes could be used, it would be 51, and two would need 102. It is computed from this
    // member, which must stay declared before it.
    const int64_t m_free = 200 << 20;
    /// A little more than half of what a download may take with the buffer left free.
    const int64_t m_large = (m_free - DiskSpaceUtils::MinimumRequiredBuffer()) / 2 + 1;
    const Ref<ScriptedDownloadNetwork> m_scripted = Make<ScriptedDownloadNetwork>();
    // Declared after the network that it is built with, because members are initialised in the
    // order of their declaration.
    const Ref<Downloader> m_queue = Make<Downloader>(*ApplicationManager::Instance(), m_scripted);
    std::vector<String> m_heard;
    std::vector<bool> m_queued;
};

TEST_F(RefusingDownloaderTest, AFileWithNoRoomFailsWithTheRefusal) {
    // The file is as large as all the free space, so it cannot fit once the buffer is left free.
    const auto file = Make<FileTracker>(DlcUtility::LocalFilePath("huge"), "huge", m_free);
    file->Download(*m_queue, m_server.Url("/content/"), DownloadPriority::Normal);
    EXPECT_EQ(file->Status(), FileStatus::DownloadFailed);
    EXPECT_EQ(file->DownloadStatus().State, DownloadState::DiskSpaceError);
    // Nothing was sent and nothing is left in the queue, so a refusal for lack of room is final
    // and is not tried again.
    EXPECT_EQ(m_scripted->Sent, 0);
    EXPECT_EQ(m_queue->GetCurrentStatus().Count, 0);
}

TEST_F(RefusingDownloaderTest, ADownloadWithNoRoomIsRefusedAtOnceAndQueuesNothing) {
    Queue("room", m_large);
    Queue("huge", m_free);
    // StartDownload itself tells the caller whether the request was accepted, in addition to the
    // failure that the owner hears.
    EXPECT_EQ(m_queued, std::vector({true, false}));
    EXPECT_EQ(m_heard, std::vector<String>({"huge:DiskSpaceError"}));
    EXPECT_EQ(m_queue->GetCurrentStatus().Count, 1);
    EXPECT_EQ(m_scripted->Sent, 1) << "only the one that fits started";
}

// While the network allows no downloads, the queue asks the player every frame and starts nothing; declining empties
// it silently.
TEST_F(RefusingDownloaderTest, WithoutPermissionForMobileDataNothingStartsAndTheQueueAsksUntilDeclined) {
    m_scripted->AllowsDownloads = false;
    const auto first = Queue("a", 10), second = Queue("b", 10);
    // Two frames bring exactly two questions, so queueing the two files asked none of its own.
    StepFrames(2);
    EXPECT_EQ(m_scripted->Asked, std::vector<IDownloader*>({m_queue.Get(), m_queue.Get()}));
    EXPECT_EQ(m_scripted->Sent, 0);
    m_queue->CancelAllDownloads(true);
    // Silent applies to the state that is reported; the owners are still told, in the order in
    // which they queued.
    EXPECT_EQ(m_heard, std::vector<String>({"a:CancelledSilent", "b:CancelledSilent"}));
    StepFrames();
    EXPECT_EQ(m_scripted->Asked.size(), 2u) << "nothing waits, so nothing is asked";
}

// A waiting download that finds no room or no permission as it would start cancels the whole queue, and then tells
// its own owner why.
TEST_F(RefusingDownloaderTest, AWaitingDownloadThatMayNotStartCancelsTheQueueAndSaysWhy) {
    struct Case {
        const char* name;
        bool allowsRequests;
        std::vector<String> heard;
        int sent;
    };
    // In the first case "first" starts and reserves more than half the room, so "second" no longer
    // fits. All three hear Cancelled, even "third" with its 10 bytes, and then "second" hears its
    // reason. In the second case "first" is refused before it is sent, so the count stays at 0.
    const std::vector<Case> cases{
        {"no room once the first reserves its size",
         true,
         {"first:Cancelled", "second:Cancelled", "third:Cancelled", "second:DiskSpaceError"},
         1},
        {"no permission", false, {"first:Cancelled", "second:Cancelled", "third:Cancelled", "first:NetworkError"}, 0},
    };
    for (const Case& c : cases) {
        // Clears what the case before may have left. The record is emptied only afterwards,
        // because cancelled owners are told and would add to it.
        m_queue->CancelAllDownloads(true);
        m_heard.clear();
        m_scripted->Sent = 0;
        // Keeps everything waiting while it is queued. Otherwise "first" would start at once and
        // reserve its space, and "second" would be refused on entry, not at its start.
        m_scripted->AllowsDownloads = false;
        Queue("first", m_large);
        Queue("second", m_large);
        Queue("third", 10);
        EXPECT_TRUE(m_heard.empty()) << c.name << ": each fits while nothing runs";
        m_scripted->AllowsDownloads = true;
        m_scripted->AllowsRequests = c.allowsRequests;
        StepFrames();
        EXPECT_EQ(m_heard, c.heard) << c.name;
        EXPECT_EQ(m_scripted->Sent, c.sent) << c.name;
        EXPECT_FALSE(m_queue->HasDownloads()) << c.name;
    }
}

/// Notes the tags of content that it is asked to fetch in the background.
class RecordingBackgroundContent final : public IBackgroundDLCService {
public:
    void Start() override {}
    // Stores each call as a list of its own, so a call with no tags would still be visible as an
    // empty entry.
    void StartTags(const std::vector<String>& tags) override { Asked.push_back(tags); }
    void PickFTUEFaction(std::string_view) override {}

    std::vector<std::vector<String>> Asked;
};

TEST_F(DownloaderTest, AStateAsksForItsTaggedContentAsItStartsLoadingAndForNothingWithoutTags) {
    const auto services = Make<ServiceContext>();
    const auto background = services->Register<IBackgroundDLCService>(Make<RecordingBackgroundContent>());
    const auto context = Make<StatelyContext>(Make<PropertyBlock>());
    context->Services = services.Get();
    // The second pass has no tags. Had it called the service, an empty list would follow the first
    // one in the record and the comparison would fail.
    for (const std::vector<String>& tags : {std::vector<String>{"fleet_art", "sector_music"}, std::vector<String>{}}) {
        const auto object = Engine::SceneObject::Create("State");
        const auto downloader = object->AddComponent<TaggedDLCDownloader>();
        downloader->Tags = tags;
        // Hands over the context through which the background service can be found, so it comes
        // before loading starts.
        downloader->Initialize(context, object->AddComponent<StatelyState>());
        downloader->OnStateStartLoading();
    }
    EXPECT_EQ(background->Asked, (std::vector<std::vector<String>>{{"fleet_art", "sector_music"}}));
}

}  // namespace
}  // namespace Brask
