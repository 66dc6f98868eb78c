#pragma once

#include <gmock/gmock.h>

#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/messages/message_parser.h"
#include "network/view/entity_update_parser.h"
#include "network/view/i_view_service.h"
#include "network/view/subscription_details.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/i_ftue_world_host.h"

namespace Brask {

/// Runs the local world as the first session's service would, on a clock that the test sets, and keeps what the
/// world sends.
class RecordingWorldHost final : public IFTUEWorldHost {
public:
    struct Sent {
        String Destination;
        Bytes Stream;
    };

    int64_t CurrentTime() const override { return Now; }
    Ref<FTUEPlayerContent> FtuePlayer() const override { return Player; }
    Ref<FTUEGalaxyContent> Galaxy() const override { return GalaxyContent; }
    void AddPlayerMessage(FinishedBuffer message, MessageTypes type) override {
        PlayerBytes.push_back(std::move(message));
        PlayerTypes.push_back(type);
    }
    void AddAllianceMessage(FinishedBuffer message, MessageTypes type) override {
        AllianceBytes.push_back(std::move(message));
        AllianceTypes.push_back(type);
    }
    void ComposeAndSend(const Bytes& stream, const String& destination) override {
        Streams.push_back({destination, stream});
    }
    void Dispatch(Action action) override { Actions.push_back(std::move(action)); }
    void SetCheckRequirements() override { CheckRequirements = true; }
    std::optional<int32_t> TutorialTargetSlotId() const override { return TutorialSlot; }

    /// What the end of a frame sends: each queue as one stream.
    void Flush() {
        RunActions();
        if (!PlayerBytes.empty()) ComposeAndSend(FBWriter::ToBytes(PlayerBytes, PlayerTypes), PlayerDestination);
        if (!AllianceBytes.empty()) ComposeAndSend(FBWriter::ToBytes(AllianceBytes, AllianceTypes), "alliance");
        PlayerBytes.clear();
        PlayerTypes.clear();
        AllianceBytes.clear();
        AllianceTypes.clear();
    }
    void RunActions() {
        while (!Actions.empty()) {
            auto action = std::move(Actions.front());
            Actions.erase(Actions.begin());
            action();
        }
    }

    int64_t Now = 1'700'000'000'000;
    Ref<FTUEPlayerContent> Player;
    Ref<FTUEGalaxyContent> GalaxyContent;
    String PlayerDestination = "player";
    MessageBuffers PlayerBytes, AllianceBytes;
    MessageTypeList PlayerTypes, AllianceTypes;
    std::vector<Sent> Streams;
    std::vector<Action> Actions;
    bool CheckRequirements = false;
    std::optional<int32_t> TutorialSlot;
};

/// The services that the local world reads, the definitions that a test gives it, and the client side that reads what
/// it writes: the real message parser and entity store.
class ClientStoreFixture : public testing::Test {
protected:
    ClientStoreFixture() {
        Services->Register<IDefinitionDatabase>(Definitions);
        Services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(Definitions)));
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
    }

    /// The component of that definition, to be filled in.
    template <class T>
    Ref<T> Define(const String& name) {
        if (!Definitions->TryGetDefinition(name)) Definitions->AddDefinition(name, Make<EntityTemplate>(name));
        return Definitions->TryGetDefinition(name)->AddOrModify<T>();
    }

    /// Parses a stream as the socket would and applies it to the entity store, as the view service would.
    Ref<UpdateMessage> Deliver(const Bytes& stream) {
        MessageTypes last = MessageTypes::Invalid;
        auto message = MessageParser::ParseMessage(stream, last);
        if (!m_updates) m_updates = Make<EntityUpdateParser>(Store());
        m_updates->ApplyUpdates(*m_view, message->EntityUpdates);
        Store()->Update();
        return message;
    }
    /// Sends every queued record and stream, in order, and forgets them.
    void DeliverAll() {
        Host->Flush();
        for (const auto& sent : Host->Streams) Deliver(sent.Stream);
        Host->Streams.clear();
    }
    Bytes StreamOf(MessageBuffers& bytes, MessageTypeList& types) {
        auto stream = FBWriter::ToBytes(bytes, types);
        bytes.clear();
        types.clear();
        return stream;
    }

    Ref<EntityManager> Store() const { return Services->EntityManager(); }
    Ref<RuntimeEntity> Entity(std::string_view id) const { return Store()->GetEntity(EntityId(id)); }
    template <class T>
    Ref<T> Data(std::string_view id) const {
        const auto entity = Entity(id);
        return entity ? entity->Current<T>() : nullptr;
    }

    Ref<ServiceContext> Services = Make<ServiceContext>();
    Ref<DefinitionDatabase> Definitions = Make<DefinitionDatabase>();
    Ref<RecordingWorldHost> Host = Make<RecordingWorldHost>();

private:
    Ref<SubscriptionEntry> m_view = Make<SubscriptionEntry>();
    Ref<EntityUpdateParser> m_updates;
};

}  // namespace Brask
