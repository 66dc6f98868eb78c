/*
 * Connects the game to the promotion engine of the SDK and turns the actions it returns into items
 * for the game. RequestTrigger sends a trigger id with the game variables and the screen size,
 * provided a configured requirement is met. The free-form provider splits an action's JSON into
 * items and raises them at once, while the mobile standard provider holds a message back until its
 * files are on the device. Initialize must run before providers can be registered and before
 * OnUpdate does anything. A request refused by the requirement is remembered in
 * m_requirementsFailed, and OnUpdate calls Reload once the requirement is met.
 */
#include "services/commerce/pennant_service.h"

#include <ctime>

#include "contracts/boot/i_downloader.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/crypto.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "services/account/sdk/tessel_wrapper_base.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

PennantBaseItem::PennantBaseItem(String id, Ref<TesselBridge_PennantAction> action, String source,
                                 std::optional<DateTime> endDate)
    : m_id(std::move(id)), m_action(std::move(action)), m_source(std::move(source)), m_endDate(endDate) {}

// The end date is tested first because GetTimeLeftInSeconds gives -1 without one, which would
// otherwise count as expired.
bool PennantBaseItem::IsValidForDisplay(DateTime now) const {
    return !m_endDate || GetTimeLeftInSeconds(now) > 0;
}

// Whole seconds, cut towards zero: 1.5 seconds left gives 1, and 0.5 gives 0, which already hides
// the item. The -1 for "no end date" is also what 1.5 seconds past the end gives, so callers that
// must tell them apart have to check the end date.
int64_t PennantBaseItem::GetTimeLeftInSeconds(DateTime now) const {
    if (!m_endDate) return -1;
    return (*m_endDate - now).Ticks() / TimeSpan::TicksPerSecond;
}

Ref<CommonInterstitialDisplayData> CommonInterstitialDisplayData::FromJson(const Json& node) {
    using PennantUtility::TextOf;
    auto data = Make<CommonInterstitialDisplayData>();
    data->URLText = TextOf(node, "urlText");
    data->ButtonText = TextOf(node, "buttonText");
    data->Title = TextOf(node, "title");
    data->SubTitle = TextOf(node, "subTitle");
    return data;
}

namespace PennantUtility {

// Creates the folder when it is missing, so callers can write to the returned path straight away.
Path DownloadFolder() {
    const Path folder = DataFolder() / "Pennant";
    if (!DirectoryExists(folder)) CreateDirectories(folder);
    return folder;
}

Path LocalFilePath(std::string_view file) {
    return JoinInside(DownloadFolder(), file);
}

// The name is the hash of the whole address, query included, so the same address leads to the same
// file each time, while a changed query leads to a new one. For "pics/hero.png?v=2" the query is
// cut off before the extension is sought, which leaves ".png" to append to the hash.
Path LocalFilePathForUrl(std::string_view url) {
    const std::string name = ToHex(Md5(AsBytes(url))).Str();
    // Only a plain extension is kept, so that the address cannot lead the file elsewhere.
    const auto path = std::string_view(url).substr(0, url.find_first_of("?#"));
    const auto slash = path.find_last_of('/');
    const auto last = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
    const auto point = last.find_last_of('.');
    std::string extension = point == std::string_view::npos ? "" : std::string(last.substr(point));
    // The point itself is skipped by the test. The min covers an empty extension, where substr(1)
    // would throw.
    if (!std::ranges::all_of(extension.substr(std::min<size_t>(1, extension.size())),
                             [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
        extension.clear();
    }
    return LocalFilePath(name + extension);
}

// Empty text and text that cannot be parsed both give no date, which for an end date means that
// the item does not expire.
std::optional<DateTime> ParseDate(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return DateTime::TryParse(text);
}

// Tolerates badly shaped campaign data: a node that is not an object, a missing key and a value
// that is not a string, such as the number 5, all give "". Callers therefore cannot tell a missing
// text from an empty one.
String TextOf(const Json& node, std::string_view key) {
    if (!node.is_object()) return "";
    const auto found = node.find(key);
    return found != node.end() && found->is_string() ? String(found->get<std::string>()) : String("");
}

}  // namespace PennantUtility

LocalAsset::LocalAsset(String url) : URL(std::move(url)), LocalPath(PennantUtility::LocalFilePathForUrl(URL.Str())) {
    UpdateAvailability();
}

Ref<RenderNode> RenderNode::FromJson(const Json& node) {
    using PennantUtility::TextOf;
    auto render = Make<RenderNode>();
    render->Asset = TextOf(node, "asset");
    render->ContentId = TextOf(node, "contentid");
    render->LandScape = TextOf(node, "landscape");
    render->Portrait = TextOf(node, "portrait");
    // The object test is needed because value() throws on any other kind of JSON. The null passed
    // instead gives display data with empty texts.
    render->DisplayData =
        CommonInterstitialDisplayData::FromJson(node.is_object() ? node.value("data", Json::object()) : Json());
    // Compared with the server's time, so read as UTC.
    render->EndDate = PennantUtility::ParseDate(TextOf(node, "endDate").Str());
    render->StartDate = PennantUtility::ParseDate(TextOf(node, "startDate").Str());
    return render;
}

MobileStandardMessage::MobileStandardMessage(const Json& json, Ref<TesselBridge_PennantAction> action, String source)
    : BaseInterstitial(PennantUtility::TextOf(json, "actionid"), std::move(action), std::move(source), std::nullopt),
      Name(PennantUtility::TextOf(json, "name")),
      SubType(PennantUtility::TextOf(json, "subtype")),
      Type(PennantUtility::TextOf(json, "type")),
      m_renderNode(RenderNode::FromJson(json.is_object() ? json.value("render", Json::object()) : Json())) {
    if (json.is_object() && json.contains("action") && json["action"].is_object() && json["action"].contains("data")) {
        m_url = PennantUtility::TextOf(json["action"]["data"], "url");
    }
    // The base class is built before the render node has been parsed, so it starts without an end
    // date and gets it here.
    m_endDate = m_renderNode->EndDate;
    // The map is keyed by address, so a picture used for both orientations is one asset and is
    // downloaded once. Empty addresses are not required assets.
    for (const String& url : {m_renderNode->LandScape, m_renderNode->Portrait, m_renderNode->Asset}) {
        if (!url.IsNullOrEmpty() && !m_requiredAssets.Contains(url)) m_requiredAssets.Add(url, Make<LocalAsset>(url));
    }
}

// An empty path when the message names no main asset. The path is returned whether or not the file
// has arrived.
Path MobileStandardMessage::AssetFile() const {
    const auto asset = m_requiredAssets.GetOrDefault(m_renderNode->Asset);
    return asset ? asset->LocalPath : Path();
}

// True for a message without required assets, which therefore never waits.
bool MobileStandardMessage::AreAssetsReady() const {
    return std::ranges::all_of(m_requiredAssets, [](const auto& entry) { return entry.second->Available; });
}

void MobileStandardMessage::AssetLoaded(const String& url) {
    if (const auto asset = m_requiredAssets.GetOrDefault(url)) asset->UpdateAvailability();
}

// The trigger id becomes the items' source, by which OfferService later drops them. The handlers
// run inside ProcessJSON, so they are done when the load callback is called.
void FreeFormProvider::Load(const Ref<TesselBridge_PennantAction>& action, const LoadCallback& loadCallback) {
    ProcessJSON(action->GetJson(), action, action->GetTriggerId());
    if (loadCallback) loadCallback(nullptr);
}

void FreeFormProvider::Run(const Ref<TesselBridge_PennantAction>& action, const RunCallback& runCallback) {
    trackRun(action);
    if (runCallback) runCallback(TesselBridge_PennantAction::Event::RUNNING, nullptr);
}

void FreeFormProvider::ProcessJSON(const String& text, const Ref<TesselBridge_PennantAction>& action,
                                   const String& source) {
    ProcessJSON(ParseJson(text.Str()), action, source);
}

void FreeFormProvider::ProcessJSON(const Json& node, const Ref<TesselBridge_PennantAction>& action,
                                   const String& source) {
    if (!node.is_object() || !node.contains("braskItems")) return;
    const Json& items = node["braskItems"];
    if (!items.is_array() && !items.is_object()) return;
    // The items may be an array or an object; for an object the loop goes over its values and the
    // keys are ignored.
    for (const Json& item : items) ItemHandlers.Raise(item, action, source);
}

MobileStandardProvider::MobileStandardProvider(IServiceContext& services) : m_serviceContext(&services) {}

void MobileStandardProvider::Load(const Ref<TesselBridge_PennantAction>& action, const LoadCallback& loadCallback) {
    auto message = Make<MobileStandardMessage>(action->GetJson(), action, action->GetTriggerId());
    message->LoadCallback = loadCallback;
    Queue(message);
}

void MobileStandardProvider::Run(const Ref<TesselBridge_PennantAction>& action, const RunCallback& runCallback) {
    trackRun(action);
    if (runCallback) runCallback(TesselBridge_PennantAction::Event::RUNNING, nullptr);
}

void MobileStandardProvider::Queue(const Ref<MobileStandardMessage>& message) {
    // With everything already on the device, the message is announced within Load and no download
    // is queued.
    if (message->AreAssetsReady()) return MakeAvailable(message);
    // Entered before the downloads are queued, because OnDownloadSucceeded looks only at this
    // list; a download that finished first would otherwise find no message to release.
    m_loadingMessages.push_back(message);
    const auto downloader = m_serviceContext.Lock()->GetProvider<IDownloader>();
    for (const auto& [url, asset] : message->RequiredAssets()) {
        if (asset->Available) continue;
        const auto request = downloader->CreateRequest(url, asset->LocalPath, DownloadPriority::Normal);
        request->OnSuccess = Bind(this, &MobileStandardProvider::OnDownloadSucceeded);
        request->OnFailure = [](const Ref<IDownloadRequest>&) {};
        downloader->QueueDownload(request);
    }
}

// Checks each waiting message, since several may need the same address and one download then
// serves them all.
void MobileStandardProvider::OnDownloadSucceeded(const Ref<IDownloadRequest>& request) {
    for (size_t index = 0; index < m_loadingMessages.size();) {
        // A copied reference, which keeps the message alive when its slot is overwritten below.
        const auto message = m_loadingMessages[index];
        message->AssetLoaded(request->RemoteURL());
        if (!message->AreAssetsReady()) {
            ++index;
            continue;
        }
        // Fills the gap with the last message and does not advance the index, as the one moved in
        // is still unchecked. With A, B, C waiting and A ready, the list becomes C, B and C is
        // looked at next. The removal comes before MakeAvailable, so handlers that queue another
        // message find the list consistent.
        m_loadingMessages[index] = m_loadingMessages.back();
        m_loadingMessages.pop_back();
        MakeAvailable(message);
    }
}

void MobileStandardProvider::MakeAvailable(const Ref<MobileStandardMessage>& message) {
    // Listed before the event, so a handler that looks through the available messages finds this
    // one.
    m_availableMessages.push_back(message);
    ItemHandlers.Raise(message, message->Action(), message->Source());
}

PennantService::PennantService(IServiceContext& services)
    : m_services(&services),
      m_freeFormProvider(Make<Brask::FreeFormProvider>()),
      m_mobileStandardProvider(Make<Brask::MobileStandardProvider>(services)) {
    services.GetProvider<IApplicationManager>()->OnUpdate.Add(Bind(this, &PennantService::OnUpdate));
}

void PennantService::Initialize() {
    // m_tessel also marks the service as initialized, so a second call does nothing. It has to be
    // set before the registrations below, because RegisterProvider returns false without it.
    if (m_tessel) return;
    m_tessel = m_services.Lock()->GetProvider<IAuthService>()->TesselWrapper();
    const String environment =
        BraskClientConfig::Instance().GetFeatureConfigString("PennantEnvironment", "integration");
    if (!m_tessel->InitiatePennant(environment)) return;
    RegisterProvider(MESSAGE, FREEFORM, m_freeFormProvider);
    RegisterProvider(MESSAGE, MOBILE_STANDARD, m_mobileStandardProvider);
}

// Without a requirements service the gate counts as closed.
bool PennantService::GateIsOpen() const {
    const auto services = m_services.Lock();
    const auto requirements = services->TryGetServiceProvider<IRequirementsService>();
    const String gate = services->GetProvider<ISharedConstantsService>()->PennantServiceRequirements();
    return requirements && requirements->EvaluateRequirement(gate);
}

void PennantService::RequestTrigger(const String& triggerId, TesselBridge_PennantService::RequestCallback callback) {
    if (!GateIsOpen()) {
        // The callback is neither called nor kept, so a caller must not wait for an answer. The
        // flag makes OnUpdate call Reload later, to which OfferService responds by asking again.
        m_requirementsFailed = true;
        return;
    }
    TriggerRequested(triggerId);
    const auto& agent = m_services.Lock()->GetProvider<IUserAgentService>()->UserAgent();
    // Negative sizes are raised to 0 first, since converting -1 to unsigned would give 4294967295.
    const TesselBridge_PennantService::AssetResolution resolution{
        static_cast<uint32_t>(std::max(0, agent.ScreenWidth)), static_cast<uint32_t>(std::max(0, agent.ScreenHeight))};
    // A request may come before Initialize, in which case the wrapper is taken from the auth
    // service directly.
    const auto tessel = m_tessel ? m_tessel : m_services.Lock()->GetProvider<IAuthService>()->TesselWrapper();
    tessel->RequestTrigger(triggerId, GetGameVariables(), resolution, callback);
}

void PennantService::OnUpdate() {
    // The cheap tests come first, so the requirement is evaluated here only while a refused
    // request is outstanding.
    if (!m_tessel || !m_requirementsFailed || !GateIsOpen()) return;
    // Cleared before Reload: a request made during it may be refused again, and clearing
    // afterwards would lose that.
    m_requirementsFailed = false;
    Reload();
}

// An item without a faction suits everyone. While no local player is set the faction is "None", so
// an item meant for another faction is refused. Case does not matter.
bool PennantService::IsValidForFaction(const String& faction) const {
    if (faction.IsNullOrEmpty()) return true;
    const auto localPlayer = m_services.Lock()->GetProvider<ILocalPlayerService>();
    const String playerFaction = localPlayer->LocalPlayerIsSet() ? localPlayer->PlayerFaction() : String("None");
    return EqualsIgnoreCase(faction.Str(), playerFaction.Str());
}

bool PennantService::RegisterProvider(const String& type, const String& subtype,
                                      const Ref<TesselBridge_PennantActionProvider>& provider) {
    return m_tessel && m_tessel->RegisterPennantProvider(type, subtype, provider);
}

DateTime PennantService::Now() const {
    return m_services.Lock()->GetProvider<ITimeProvider>()->NowTime();
}

String PennantService::GetDefaultNowString() const {
    return Now().ToString("u");
}

// Returns the end date the node has afterwards. One already present wins over the argument; with
// neither, it is 30 days from now. A value that is not a string counts as missing and is
// overwritten.
String PennantService::AddDefaultExpiryOnItemNode(Json& node, String expiry) const {
    if (const String present = PennantUtility::TextOf(node, COMMON_END_DATE); !present.IsNullOrEmpty()) return present;
    if (expiry.IsNullOrEmpty()) expiry = Now().AddDays(30).ToString("u");
    node[COMMON_END_DATE] = expiry.Str();
    return expiry;
}

// Prefers the id in the node, then the action's id, and without an action uses the current time to
// the second. The choice is written back, so a second call on the same node returns the same id.
String PennantService::AddValidIDOnNode(Json& node, const Ref<TesselBridge_PennantAction>& action) const {
    if (const String present = PennantUtility::TextOf(node, COMMON_ID); !present.IsNullOrEmpty()) return present;
    const String id = action ? action->GetActionId() : Now().ToString("yyyyMMddHHmmss");
    node[COMMON_ID] = id.Str();
    return id;
}

// The default applies only when the key is absent. A key that is present with an empty or
// unreadable value gives no date at all, even if the default holds one.
std::optional<DateTime> PennantService::DateTimeFromNode(const Json& node, const String& defaultValue) {
    const bool hasKey = node.is_object() && node.contains(COMMON_END_DATE);
    const String text = hasKey ? PennantUtility::TextOf(node, COMMON_END_DATE) : defaultValue;
    return PennantUtility::ParseDate(text.Str());
}

StringMap PennantService::GetGameVariables() const {
    StringMap variables;
    auto& telemetry = BraskTelemetryController::Instance();
    // Variables that telemetry has no value for are left out instead of being sent empty.
    const auto copy = [&](const char* variable, const char* key) {
        if (String value; telemetry.GetCustomKey(key, value)) variables.Set(variable, value);
    };
    copy("galaxy_id", "galaxy_id");
    copy("faction", "faction");
    copy("hq_level", "hq_level");
    // The same telemetry value is sent under a second name.
    copy("building_level_hq", "hq_level");
    copy("max_commander_level", "max_commander_level");
    variables.Set("hwID", TesselBridge_ApplicationEnvironment::GetDeviceString());
    const auto services = m_services.Lock();
    const auto localPlayer = services->GetProvider<ILocalPlayerService>();
    if (const auto inventory = services->TryGetServiceProvider<IInventoryService>();
        inventory && localPlayer->LocalPlayerIsSet()) {
        for (const ItemType type : {ItemType::Resource, ItemType::PremiumCurrency}) {
            ItemAmounts items;
            inventory->AppendAllInInventoryByType(localPlayer->InventoryId(), type, items);
            // An item X with an amount of 250 is sent as res_X with the text 250. Without an
            // inventory service or a local player, no such variables are sent.
            for (const auto& item : items) variables.Set("res_" + item->Item, std::to_string(item->Amount));
        }
    }
    // tzname is filled in by tzset, so this call must come first. Entry 0 is the name of standard
    // time, also while daylight saving time is in force.
    tzset();
    variables.Set("timezone", tzname[0]);
    return variables;
}

}  // namespace Brask
