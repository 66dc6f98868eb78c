/*
 * Turns mail items from the promotion engine into mailbox entities and carries their state over
 * from one session to the next. Stored files, read by Load, and new deliveries both pass through
 * CreateMailFromItemJSON, which settles id, status and expiry, builds the entity if needed and
 * writes the node back. The message list holds what is shown, and a map from path to JSON holds
 * what was last stored, so that a repeated delivery regains its status. The mailbox then names a
 * message by its entity id, and the change is written to its file. Initialize clears both
 * collections, so it belongs before Load.
 */
#include "services/commerce/local_mail_service.h"

#include "components/definitions/presentation.h"
#include "components/messages/mail.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/localization/language.h"
#include "foundation/service_context.h"
#include "network/settings/brask_client_config.h"
#include "services/account/mail/mail_utils.h"
#include "services/commerce/local_mail_data.h"
#include "services/game/platform/scheduling_service.h"

namespace Brask {
namespace {

using PennantUtility::TextOf;

/// A campaign's id names its file, so it must be one plain name that stays in the folder.
bool IsPlainFileName(std::string_view name) {
    // For example "spring-sale" passes, while "../spring", "a/b" and an empty text fail. A colon
    // can name a drive on Windows, and a zero byte would cut the name short in a C file call.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A key that is missing or holds something other than a boolean counts as false, so an odd status
// in a file does not throw.
bool StatusFlag(const Json& status, const char* key) {
    const auto found = status.find(key);
    return found != status.end() && found->is_boolean() && found->get<bool>();
}

// Plain text is marked as translated already; text that looks like a string id is left to be
// looked up through its key.
Ref<LocalizedUIStringData> LayoutText(const String& text) {
    auto localized = Make<LocalizedUIStringData>();
    localized->Key = text;
    localized->IsTranslated = !LocalizationHelpers::IsProbablyStringId(text.Str());
    return localized;
}

}  // namespace

MailMessage::MailMessage(String id, Ref<TesselBridge_PennantAction> action, String source,
                         std::optional<DateTime> endDate, Ref<Brask::RuntimeEntity> entity)
    : PennantBaseItem(std::move(id), std::move(action), std::move(source), endDate), m_entity(std::move(entity)) {}

String MailMessage::Entity() const {
    const auto entity = m_entity.Lock();
    return entity ? entity->UniqueId().Id() : String("");
}

// Changes the entity alone, and does nothing once that is gone. The stored flag is written
// separately by StoreStatus.
void MailMessage::SetRead(bool state) {
    if (const auto entity = m_entity.Lock()) entity->AddOrModify<MailData>()->Read = state;
}

LocalMailService::LocalMailService(IServiceContext& services) : m_services(&services) {}

void LocalMailService::Initialize() {
    Reset();
    CreateDirectories(GetUserMailDirectory());
    const auto services = m_services.Lock();
    const auto pennant = services->GetProvider<PennantService>();
    m_promotionHandlers.Add(pennant->FreeFormProvider()->ItemHandlers,
                            Bind(this, &LocalMailService::GetLocalMailFromPennantJSON));
    m_promotionHandlers.Add(pennant->StateNotifications, Bind(this, &LocalMailService::OnPennantUpdateState));
    const String schedule = BraskClientConfig::Instance().GetFeatureConfigString("LocalMailScheduleTime", "15m");
    // RepeatEvery is given milliseconds: a span of 15 minutes becomes 900,000.
    const int64_t interval =
        SchedulingService::ParseDateTimeFromConfig(schedule.Str()).Ticks() / TimeSpan::TicksPerMillisecond;
    if (const auto scheduler = services->TryGetServiceProvider<SchedulingService>()) {
        // The timer repeats by itself and holds the service weakly, so a running timer does not
        // keep the service alive.
        m_timer = scheduler->RepeatEvery(TIMER_KEY, interval, [weak = WeakRef(this)](const Ref<SchedulingTimer>&) {
            if (const auto self = weak.Lock()) self->RequestTrigger();
        });
    }
}

void LocalMailService::Reset() {
    // The handle is emptied before the timer is cleared, so a second Reset finds nothing to clear.
    if (const auto timer = std::exchange(m_timer, nullptr)) {
        if (const auto scheduler = SchedulingService::Find(m_services)) scheduler->ClearTimer(timer);
    }
    // This empties the memory only; the files stay on disk for the next Load.
    m_localMessages.clear();
    m_existingMailData.Clear();
    m_promotionHandlers.Clear();
}

void LocalMailService::Load() {
    const Path folder = GetUserMailDirectory();
    if (DirectoryExists(folder)) {
        for (const Path& file : ListFiles(folder)) {
            Json node;
            try {
                node = ParseJson(ReadTextFile(file));
            } catch (const std::exception&) {
                // A null node fails the is_object test below, so a file whose reading or parsing
                // throws is deleted like one with the wrong content.
                node = Json();
            }
            // What this folder holds is named by its id; anything else goes.
            const bool kept = node.is_object() && IsPlainFileName(TextOf(node, "id").Str()) &&
                              GetPathForMessage(TextOf(node, "id")) == file &&
                              CreateMailFromItemJSON(nullptr, node, "");
            // The name is tested before GetPathForMessage, which throws on a bad one. An expired
            // message is refused too and loses its file here, while one that the player deleted is
            // still kept until its time is up. Stored mail starts with a null action and receives
            // one when the engine delivers it again.
            if (!kept) DeleteLocalMessage(file);
        }
    }
    // Comes after the files have been read: a delivery that found no stored status would be given
    // a new one and written over the file, and a deleted message would show up again.
    RequestTrigger();
}

void LocalMailService::RequestTrigger() {
    m_services.Lock()->GetProvider<PennantService>()->RequestTrigger(
        DEFAULT_TRIGGER, Bind(this, &LocalMailService::ReceiveLocalMailTriggers));
}

void LocalMailService::ReceiveLocalMailTriggers(const Ref<TesselBridge_PennantTrigger>& trigger,
                                                const Ref<TesselBridge_Error>&) {
    if (!trigger) return;
    for (const auto& action : trigger->getActions()) action->Load([](const auto&, const auto&) {});
}

// Unlike interstitials, old messages need no clearing before a new request, because a repeated
// delivery is matched by id.
void LocalMailService::OnPennantUpdateState(PennantStates state, const String&) {
    if (state == PennantStates::Reload) RequestTrigger();
}

Ref<MailMessage> LocalMailService::FindMessageByEntity(const String& entityId) const {
    const auto found =
        std::ranges::find_if(m_localMessages, [&](const auto& message) { return message->Entity() == entityId; });
    return found != m_localMessages.end() ? *found : nullptr;
}

// Built from the current player's id at the time of the call. After a change of player, Initialize
// has to run again to create the new folder and drop the former player's messages from memory.
Path LocalMailService::GetUserMailDirectory() const {
    const String playerId = m_services.Lock()->GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    return JoinInside(DataFolder() / MAIL_ROOT, playerId.Str());
}

Path LocalMailService::GetPathForMessage(const String& id) const {
    // Callers in this class test the id first or take it from a message that has already passed
    // the test.
    if (!IsPlainFileName(id.Str())) throw ArgumentError(fmt::format("\"{}\" cannot name a mail file.", id));
    return GetUserMailDirectory() / id.Str();
}

void LocalMailService::DeleteLocalMessage(const Path& path) {
    if (FileExists(path)) DeleteFile(path);
    // The remembered node must go with the file; otherwise a later delivery with the same id would
    // take over its old status.
    m_existingMailData.Remove(path.string());
}

void LocalMailService::GetLocalMailFromPennantJSON(const Json& node, const Ref<TesselBridge_PennantAction>& action,
                                                   const String& source) {
    if (!node.is_object() || !node.contains("mailItem")) return;
    const Json& mailItem = node["mailItem"];
    if (!mailItem.is_object() || !mailItem.contains("messages") || !mailItem["messages"].is_array()) return;
    const auto pennant = m_services.Lock()->GetProvider<PennantService>();
    const String defaultEndDate = TextOf(mailItem, PennantService::COMMON_END_DATE);
    // A copy of the message, since the default end date, the path and the status are written into
    // it.
    for (Json message : mailItem["messages"]) {
        if (!message.is_object() || !pennant->IsValidForFaction(TextOf(message, PennantService::COMMON_FACTION))) {
            continue;
        }
        // Has to come before the creation, which reads the end date from the node itself.
        pennant->AddDefaultExpiryOnItemNode(message, defaultEndDate);
        if (CreateMailFromItemJSON(action, message, source)) continue;
        // A message whose id names no file of this folder never had one.
        if (const String id = TextOf(message, "id"); IsPlainFileName(id.Str()))
            DeleteLocalMessage(GetPathForMessage(id));
    }
}

// Returns whether the message may keep its file, which is also true for one the player deleted. On
// false, for an unusable id or an expired message, nothing is stored, and removing an old file is
// left to the caller.
bool LocalMailService::CreateMailFromItemJSON(const Ref<TesselBridge_PennantAction>& action, Json& node,
                                              const String& source) {
    const auto pennant = m_services.Lock()->GetProvider<PennantService>();
    const String id = pennant->AddValidIDOnNode(node, action);
    if (!IsPlainFileName(id.Str())) return false;
    const Path path = GetPathForMessage(id);
    node[MAIL_PATH] = path.string();
    // A node from disk brings its own status. A new delivery normally has none and takes the one
    // stored under the same path, so its creation time stays that of the first arrival and the age
    // limit does not start over. A message seen for the first time gets a fresh status.
    if (!node.contains(MAIL_STATUS) || !node[MAIL_STATUS].is_object()) {
        const Json* stored = m_existingMailData.Find(path.string());
        node[MAIL_STATUS] = stored && stored->contains(MAIL_STATUS)
                                ? (*stored)[MAIL_STATUS]
                                : Json{{MAIL_READ, false},
                                       {MAIL_DELETED, false},
                                       {MAIL_SAVED, false},
                                       {MAIL_CREATED, pennant->GetDefaultNowString().Str()}};
    }
    // A source already in the node wins, so mail read from disk, for which Load passes an empty
    // source, keeps the one it was delivered with.
    if (TextOf(node, MAIL_SOURCE).IsNullOrEmpty()) node[MAIL_SOURCE] = source.IsNull() ? "" : source.Str();

    const Json& status = node[MAIL_STATUS];
    const DateTime now = pennant->Now();
    const DateTime created = PennantUtility::ParseDate(TextOf(status, MAIL_CREATED).Str()).value_or(now);
    // Without a readable end date the end equals now, and now > now is false, so such a message
    // lasts until the age limit.
    const DateTime end = PennantUtility::ParseDate(TextOf(node, PennantService::COMMON_END_DATE).Str()).value_or(now);
    const bool saved = StatusFlag(status, MAIL_SAVED);
    const bool deleted = StatusFlag(status, MAIL_DELETED);
    // Saving protects a message from its end date, not from the 31-day limit.
    bool expired = (now - created).Days() > 30;
    // Days() counts whole days: at 30 days and 23 hours it gives 30 and the message stays, at 31
    // days it goes. A saved message with an end date of yesterday passes this step.
    if (!expired && !saved) expired = now > end;
    if (expired) return false;

    // A deleted message gets no entity but is still stored below, so that its flag meets the next
    // delivery.
    if (!deleted) {
        const auto known =
            std::ranges::find_if(m_localMessages, [&](const auto& message) { return message->ID() == id; });
        // A known message keeps its entity and its shown text and takes just the new action.
        // Changed content goes to the file and is shown once a later Load builds the message anew.
        if (known != m_localMessages.end()) {
            (*known)->SetAction(action);
        } else {
            m_localMessages.push_back(
                CreateMessage(id, action, node, StatusFlag(status, MAIL_READ), saved, created, end));
        }
    }
    StoreNode(path, node);
    return true;
}

Ref<MailMessage> LocalMailService::CreateMessage(const String& id, const Ref<TesselBridge_PennantAction>& action,
                                                 const Json& node, bool read, bool saved, DateTime created,
                                                 DateTime end) {
    const auto services = m_services.Lock();
    const auto localization = services->GetProvider<ILocalizationService>();
    const auto translated = [&](const String& text) {
        return LocalizationHelpers::IsProbablyStringId(text.Str()) ? localization->Translate(text.Str()) : text;
    };
    const String title = TextOf(node, MAIL_TITLE), subject = TextOf(node, MAIL_SUBJECT), body = TextOf(node, MAIL_BODY);
    String mailType = TextOf(node, MAIL_MAILTYPE);
    if (mailType.IsNullOrEmpty()) mailType = MailMessage::LocalMailType;

    auto mail = Make<MailData>();
    mail->CreatedAt = PennantService::ToUnixTimeMillis(created);
    mail->ExpiresAt = PennantService::ToUnixTimeMillis(end);
    mail->Read = read;
    mail->Saved = saved;
    mail->MailType = mailType;

    const auto settings = MailUtils::GetLayoutSettingsForType(*services, mailType);
    const auto defaults = settings ? MailUtils::GetLayoutDataForSettings(*services, settings) : nullptr;
    // A copy of the defaults, because the title and subject set below belong to this one mail and
    // must not change the shared layout.
    auto layout = defaults ? Make<MailLayoutData>(*defaults) : Make<MailLayoutData>();
    if (!title.IsNullOrEmpty()) layout->Title = LayoutText(title);
    if (!subject.IsNullOrEmpty()) layout->Subject = LayoutText(subject);

    auto simple = Make<SimpleMailData>();
    simple->Body = translated(body);
    simple->Subject = translated(subject);
    simple->Title = translated(title);
    // The three texts were translated just above, so they are not to be treated as keys again.
    simple->Localize = false;

    auto local = Make<LocalMailData>();
    local->Action = action;
    // Mailbox operations on this entity reach this service through the handler, and the reference
    // keeps the service alive as long as the data holds it.
    local->Handler = Ref<IMailRequests>(this);
    local->URL = TextOf(node, MAIL_URL);

    const auto entity = services->EntityManager()->CreateEntity(DataList{mail, layout, simple, local});
    // The source is read from the node, where the original one survives a reload.
    return Make<MailMessage>(id, action, TextOf(node, MAIL_SOURCE), end, entity);
}

void LocalMailService::StoreNode(const Path& path, const Json& node) {
    m_existingMailData.Set(path.string(), node);
    WriteFile(path, PrintJson(node));
}

void LocalMailService::StoreStatus(const Ref<MailMessage>& message, const char* key, bool value) {
    const Path path = GetPathForMessage(message->ID());
    Json* node = m_existingMailData.Find(path.string());
    // With no remembered node, as after DeleteLocalMessage, nothing is written, so a removed file
    // does not come back.
    if (!node) return;
    (*node)[MAIL_STATUS][key] = value;
    WriteFile(path, PrintJson(*node));
}

void LocalMailService::DeleteMessage(IServiceContext& services, const String& messageId) {
    const auto message = FindMessageByEntity(messageId);
    if (!message) return;
    if (const auto entity = message->RuntimeEntity()) services.EntityManager()->QueueDestroy(entity);
    std::erase(m_localMessages, message);
    // The file stays with its deleted flag set, and the next delivery finds that flag and creates
    // no entity. The local reference keeps the message usable after it has left the list.
    StoreStatus(message, MAIL_DELETED, true);
}

void LocalMailService::SetReadMessage(IServiceContext& services, const String& messageId, bool read) {
    const auto message = FindMessageByEntity(messageId);
    if (!message) return;
    // Marking as unread is not an interaction, and mail from disk has no action to track until it
    // is delivered again.
    if (read && message->Action()) {
        services.GetProvider<PennantService>()->FreeFormProvider()->trackInteraction(message->Action());
    }
    message->SetRead(read);
    StoreStatus(message, MAIL_READ, read);
}

void LocalMailService::SetSaveMessage(IServiceContext&, const String& messageId, bool saved) {
    // The stored flag is what the next expiry check reads; it lifts the end date but not the age
    // limit.
    if (const auto message = FindMessageByEntity(messageId)) StoreStatus(message, MAIL_SAVED, saved);
}

}  // namespace Brask
