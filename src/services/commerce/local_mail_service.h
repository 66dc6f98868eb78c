#pragma once

#include "server_api/requests/i_mail_requests.h"
#include "services/commerce/pennant_service.h"

namespace Brask {

class RuntimeEntity;
class SchedulingTimer;

/// A promotional mail of the promotion engine, shown in the mailbox through a mail entity of its own.
class MailMessage final : public PennantBaseItem {
public:
    static constexpr const char* LocalMailType = "localMail";

    MailMessage(String id, Ref<TesselBridge_PennantAction> action, String source, std::optional<DateTime> endDate,
                Ref<Brask::RuntimeEntity> entity);

    /// The entity's id text; empty once the entity is gone.
    String Entity() const;
    /// The entity store owns it; null once it is gone.
    Ref<Brask::RuntimeEntity> RuntimeEntity() const { return m_entity.Lock(); }
    void SetRead(bool state);

private:
    WeakRef<Brask::RuntimeEntity> m_entity;
};

/// Keeps the promotion engine's mail on the device, one JSON file a message in a folder of the local player, and
/// carries out the mailbox's operations on it in place of the server. A message expires at its end date, unless saved,
/// and 31 days after it first arrived in any case; one that the player deleted stays on disk until then, so that it
/// does not come back. Main thread only.
class LocalMailService final : public IMailRequests {
public:
    static constexpr const char* DEFAULT_TRIGGER = "localMail";
    static constexpr const char* TIMER_KEY = "localMail";
    static constexpr const char* MAIL_ROOT = "localMail";
    static constexpr const char* MAIL_CREATED = "created";
    static constexpr const char* MAIL_READ = "read";
    static constexpr const char* MAIL_DELETED = "deleted";
    static constexpr const char* MAIL_SAVED = "saved";
    static constexpr const char* MAIL_TITLE = "title";
    static constexpr const char* MAIL_PATH = "path";
    static constexpr const char* MAIL_SUBJECT = "subject";
    static constexpr const char* MAIL_BODY = "body";
    static constexpr const char* MAIL_MAILTYPE = "mailType";
    static constexpr const char* MAIL_URL = "url";
    static constexpr const char* MAIL_SOURCE = "source";
    static constexpr const char* MAIL_STATUS = "mailStatus";

    explicit LocalMailService(IServiceContext& services);

    void Initialize();
    void Reset();
    /// Reads the stored mail, then asks the engine for new.
    void Load();

    const std::vector<Ref<MailMessage>>& Messages() const { return m_localMessages; }
    Ref<MailMessage> FindMessageByEntity(const String& entityId) const;
    Path GetUserMailDirectory() const;
    /// Throws `ArgumentError` for an id that is no plain file name.
    Path GetPathForMessage(const String& id) const;
    void DeleteLocalMessage(const Path& path);

    void DeleteMessage(IServiceContext& services, const String& messageId) override;
    void SetReadMessage(IServiceContext& services, const String& messageId, bool read) override;
    void SetSaveMessage(IServiceContext& services, const String& messageId, bool saved) override;
    void SetReceivedByClient(IServiceContext&, const String&, bool) override {}
    void ClaimGifts(IServiceContext&, const String&) override {}

    void GetLocalMailFromPennantJSON(const Json& node, const Ref<TesselBridge_PennantAction>& action,
                                     const String& source);

private:
    bool CreateMailFromItemJSON(const Ref<TesselBridge_PennantAction>& action, Json& node, const String& source);
    Ref<MailMessage> CreateMessage(const String& id, const Ref<TesselBridge_PennantAction>& action, const Json& node,
                                   bool read, bool saved, DateTime created, DateTime end);
    void StoreNode(const Path& path, const Json& node);
    void StoreStatus(const Ref<MailMessage>& message, const char* key, bool value);
    void RequestTrigger();
    void ReceiveLocalMailTriggers(const Ref<TesselBridge_PennantTrigger>& trigger,
                                  const Ref<TesselBridge_Error>& error);
    void OnPennantUpdateState(PennantStates state, const String& parameter);

    std::vector<Ref<MailMessage>> m_localMessages;
    Map<String, Json> m_existingMailData;
    WeakRef<IServiceContext> m_services;
    Subscriptions m_promotionHandlers;
    Ref<SchedulingTimer> m_timer;
};

}  // namespace Brask
