#include <gmock/gmock.h>

#include "components/messages/alliances.h"
#include "components/messages/chat.h"
#include "components/messages/players.h"
#include "components/messages/session.h"
#include "contracts/ui/i_localization_service.h"
#include "core/clock.h"
#include "core/date_time.h"
#include "core/format.h"
#include "definitions/definition_database.h"
#include "engine/scene/scene_object.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/player/player_processors.h"
#include "screens/register_types.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/social/chat_data_provider.h"
#include "screens/shared/social/chat_preview_model.h"
#include "screens/shared/social/friends_data_provider.h"
#include "screens/social/chat_expanded_nav_state.h"
#include "services/account/remote_player_info_service.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "services/game/player/local_player_service.h"
#include "support/engine_fixture.h"
#include "support/game/screen_holdings.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

using testing::ElementsAre;

/// Channels and their lines as the test sets them; it keeps what is sent.
class StagedChat final : public IChatService {
public:
    // Connect and Disconnect flip the flag without telling the registered listener, so a test
    // calls OnConnectionSucceeded or OnDisconnected on the provider itself to play the service's
    // event.
    void Connect() override { Connected = true; }
    bool IsConnected() const override { return Connected; }
    void Disconnect() override { Connected = false; }
    void UnsubscribeFromChannel(const String& id) override { Log.push_back("leave " + id); }
    // Answers before it returns: a null error means the join was accepted, a ChatError that it was
    // refused. Ids in Refused get the error. The join is logged in both cases, so a log entry
    // alone does not mean success.
    void SubscribeToChannel(const String& id, ErrorCallback callback) override {
        Log.push_back("join " + id);
        auto refusal = Make<ChatError>();
        refusal->Description = "refused";
        if (callback) callback(Refused.Contains(id) ? refusal : nullptr);
    }
    void UnsubscribeFromChannel(const String& id, ErrorCallback) override { Log.push_back("leave " + id); }
    // Answers in one of three ways. With HoldWorldRoom the answer is put aside and, when run,
    // succeeds even if WorldRoomError is set, as the hold is looked at first. With WorldRoomError
    // alone it brings an error and an empty channel; otherwise the room is found at once. The
    // channel id is "world" whatever the name, which is why tests look for "join world" and not
    // for "dominion".
    void FindWorldChatRoom(const String& name, ChannelCallback callback) override {
        ++WorldRoomRequests;
        if (HoldWorldRoom) {
            // The closure copies the callback and the name, so it can be run after this call has
            // returned and after the flags have changed.
            HeldWorldRoom.push_back([callback, name] { callback({"world", name}, nullptr); });
        } else if (WorldRoomError) {
            auto error = Make<ChatError>();
            error->Description = "no such room";
            callback({}, error);
        } else {
            callback({"world", name}, nullptr);
        }
    }
    void SendMessage(const String& id, const String& text) override { Log.push_back("send " + id + " " + text); }
    void FetchMessageHistory(const String&, int) override {}
    void InitiateChat(const std::vector<String>&) override {}
    // Stored weakly, so Service.Lock() comes back empty once the listener is gone, even if it was
    // not unregistered.
    void RegisterChatServiceListener(const Ref<IChatServiceListener>& listener) override { Service = listener; }
    void UnregisterChatServiceListener(const Ref<IChatServiceListener>&) override { Service = nullptr; }
    void RegisterChatChannelListener(const ChatChannel& channel, const Ref<IChatChannelListener>& l) override {
        // One listener per channel id: a second registration for the same id takes the place of
        // the first.
        Listeners.Set(channel.Id, l);
    }
    void UnregisterChatChannelListener(const ChatChannel& channel, const Ref<IChatChannelListener>&) override {
        Listeners.Remove(channel.Id);
    }
    bool FindChannelWithName(const String&, ChatChannel&) const override { return false; }
    // Fills in the name even when the answer is no, and leaves the id as the caller set it. Ids
    // count as known unless a test has put them in Unknown.
    bool FindChannelWithId(const String& id, ChatChannel& channel) const override {
        channel.Name = id;
        return !Unknown.Contains(id);
    }
    // Creates the list on the first request, so a line can be said before a room has joined the
    // channel and is then there as its history. The same list object is returned until
    // ReadHistoryAgain puts another in its place.
    Ref<ChatMessageList> GetMessageList(const ChatChannel& channel) override {
        if (!Lines.Contains(channel.Id)) Lines.Set(channel.Id, Make<ChatMessageList>());
        return Lines.At(channel.Id);
    }
    const std::vector<ChatChannel>& Channels() const override { return m_channels; }
    void FetchChannelList(Action callback) override { callback(); }
    void LeaveChatRoom(const String& id) override { Log.push_back("leave room " + id); }
    void SawChatRoom(const String& id) override { Log.push_back("saw " + id); }
    // Holds one callback at a time and does not answer. A test plays the server by taking the
    // callback out of Pending1on1 and calling it with a result or with null.
    void Create1on1ChatRoom(const String& playerId, Create1on1ChatCallback callback) override {
        Log.push_back("1on1 " + playerId);
        Pending1on1 = std::move(callback);
    }
    void SetChatLanguage(Language, bool, Action, ErrorCallback) override {}
    void MutePlayer(const String&, const RuntimeEntityRef&) override {}
    void UnmutePlayer(const RuntimeEntityRef& player) override { Log.push_back("unmute " + player.EntityId().Id()); }
    void AddMuteListChangedListener(const MuteListChangedCallback& listener) override { MuteListener = listener; }
    // Does nothing, so MuteListener stays set after a listener has been removed.
    void RemoveMuteListChangedListener(const MuteListChangedCallback&) override {}

    /// The last listener to the mute list, as the chat tells it of each change.
    MuteListChangedCallback MuteListener;

    /// A line by `player` (persona "p-" + player) at `time`, told to the channel's room.
    void Say(const String& channel, const String& player, const String& text, int64_t time) {
        auto line = Make<ChatMessage>();
        line->PlayerId = player;
        // An empty player gets an empty persona too, not a bare "p-", so such a line has no sender
        // by either id.
        line->PersonaId = player.IsNullOrEmpty() ? String() : "p-" + player;
        line->UserDisplayName = player;
        line->Contents = text;
        line->TimeStamp = time;
        // Ids count up across the channels, "1", "2" and so on, so no two lines said share one.
        // ReadHistoryAgain copies the id, which makes it the tie between a copied line and the one
        // it was copied from.
        line->MessageId = Format("{0}", ++LinesSaid);
        GetMessageList({channel, channel})->Messages.push_back(line);
        // Told after the line is in the list, since the listener is given the channel and has to
        // read the list itself.
        Tell(channel);
    }
    /// The channel's history read again: the same lines, as new objects.
    void ReadHistoryAgain(const String& channel) {
        const auto read = Make<ChatMessageList>();
        for (const auto& line : GetMessageList({channel, channel})->Messages) {
            auto copy = Make<ChatMessage>();
            copy->Contents = line->Contents;
            copy->PersonaId = line->PersonaId;
            copy->PlayerId = line->PlayerId;
            copy->UserDisplayName = line->UserDisplayName;
            copy->TimeStamp = line->TimeStamp;
            // The copy keeps its id and time and differs just as an object; a reader that compared
            // pointers would take it for a new line.
            copy->MessageId = line->MessageId;
            read->Messages.push_back(copy);
        }
        // The list is replaced before the room is told, so the room reads the new objects.
        Lines.Set(channel, read);
        Tell(channel);
    }
    // Does nothing for a channel without a listener or with one that has been destroyed: the weak
    // reference is then empty and Lock fails. A successful Lock also keeps the listener alive for
    // the length of the call.
    void Tell(const String& channel) {
        if (const auto listener = Listeners.GetOrDefault(channel).Lock())
            listener->OnMessagesUpdated({channel, channel});
    }

    // Starts connected, so a provider that is initialised finds the chat up and can go on to its
    // rooms.
    bool Connected = true;
    int LinesSaid = 0;
    /// The faction's world room is kept unanswered, or refused.
    bool HoldWorldRoom = false, WorldRoomError = false;
    // Counts held and refused requests as well, so a test can tell how often the rooms were
    // refreshed by taking the difference of two readings.
    int WorldRoomRequests = 0;
    // Tests run these through std::exchange, which empties the list before the answer is called.
    // An answer can start another refresh, and its request then lands in the emptied list, not in
    // the one being run.
    std::vector<std::function<void()>> HeldWorldRoom;
    // One entry per recorded call, in call order: "join", "leave", "leave room", "saw", "send",
    // "1on1" or "unmute", then the id and, for a send, the text. A channel is left with "leave", a
    // conversation given up with "leave room".
    std::vector<String> Log;
    /// Channels that the service does not know, and those whose subscription it refuses.
    Set<String> Unknown, Refused;
    Map<String, Ref<ChatMessageList>> Lines;
    // Listeners are held weakly, as the real service holds them.
    Map<String, WeakRef<IChatChannelListener>> Listeners;
    WeakRef<IChatServiceListener> Service;
    Create1on1ChatCallback Pending1on1;

private:
    // Stays empty; Channels() returns a reference, so there must be a member to refer to.
    std::vector<ChatChannel> m_channels;
};

class Chat : public EngineFixture {
protected:
    Chat() {
        RegisterScreenTypes();
        RegisterStarterServices(*m_services, m_database);
        m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        m_services->Register<IChatService>(m_chat);
        m_services->Register<IAuthService>(m_auth);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<ISharedModelService>(m_shared);
        m_shared->Initialize();
    }
    // Rooms go before the shared models: their lines take player models from m_shared, and they
    // give them up before Reset.
    ~Chat() override {
        for (const auto& room : m_rooms) room->Dispose();
        m_shared->Reset();
    }

    // Makes a room directly, without a provider, already set to its channel. The fixture keeps it
    // and disposes it, so tests need not. Without a greeting the rows begin with the first day
    // header.
    Ref<ChatChannelModel> Room(const char* type, const String& channel, Ref<ModelBase> greeting = nullptr) {
        auto room = Make<ChatChannelModel>(ChatChannelModelParams{.Services = m_services.Get(),
                                                                  .RoomName = "room",
                                                                  .ChatType = type,
                                                                  .ChannelId = channel,
                                                                  .ModelName = type,
                                                                  .GreetingModel = std::move(greeting)});
        m_rooms.push_back(room);
        return room;
    }
    /// "G" greeting, "H" header, or the line's text.
    static std::vector<String> Rows(const ChatChannelModel& room) {
        std::vector<String> rows;
        for (const auto& row : room.MessageList()->GetIndexedModels()) {
            // The order of the checks decides the letter: whatever is neither a message nor a time
            // header counts as the greeting, so an unexpected kind of row shows up as a "G".
            if (const auto line = row.As<ChatMessageModel>())
                rows.push_back(line->TryGetModel<StringModel>(String("Contents"))->AsString());
            else if (row.As<TimeHeaderModel>())
                rows.push_back("H");
            else
                rows.push_back("G");
        }
        return rows;
    }
    // Reads a value as text, so flags come out as "True" or "False" and counts as digits. The key
    // may be a path such as "LastMessage.Contents". It must name a primitive that exists, because
    // the result is used without a check for null.
    static String Text(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key))->AsString();
    }
    // Replaces the player's whole mute list with the given players. Update follows so that the
    // data counts before the caller goes on, and the caller then uses Tell to make the room go
    // through its lines again.
    void Mute(const std::vector<const char*>& players) {
        auto mutes = Make<MuteListData>();
        for (const char* player : players) mutes->MutedList.emplace_back(EntityId(player));
        m_services->EntityManager()->UpdateEntityData(EntityId("me"), {}, {mutes});
        m_services->EntityManager()->Update();
    }
    /// Local noon of a day of 2026.
    static int64_t Noon(int day, int minute = 0) {
        // Takes noon on the local clock and subtracts the epoch expressed as local time, so the
        // zone's offset cancels out. Two hours east of UTC the epoch reads 02:00, and noon becomes
        // 10:00 UTC, which is noon again in local time. Without this the day headers would depend
        // on where the test runs.
        const auto local = DateTime(2026, 3, day, 12, minute, 0);
        return (local - DateTime::FromUnixMilliseconds(0).ToLocalTime()).TotalMilliseconds();
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<StagedChat> m_chat = Make<StagedChat>();
    Ref<SessionOnlyAuthService> m_auth = Make<SessionOnlyAuthService>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    // Declared after m_services, because its initialiser takes the context by reference and
    // members are built in the order of their declaration.
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    std::vector<Ref<ChatChannelModel>> m_rooms;
};

TEST_F(Chat, ARoomListsItsGreetingADayHeaderPerLocalDayAndItsLines) {
    // Stands the clock at noon of day two, so the lines of that day count as today's and those of
    // day one do not.
    Clock::UseStepped(DateTime::FromUnixMilliseconds(Noon(2)));
    const auto room = Room(ChatType::Alliance, "a1", Make<AllianceChatGreetingModel>(5));
    m_chat->Say("a1", "ann", "one", Noon(1));
    EXPECT_THAT(Rows(*room), ElementsAre("G", "H", "one"));
    EXPECT_EQ(Text(*room, "LastMessage.Contents"), "one");
    // Half an hour later on the same day, so no header goes between the two; the line of day two
    // brings the second header.
    m_chat->Say("a1", "bob", "two", Noon(1, 30));
    m_chat->Say("a1", "ann", "three", Noon(2));
    EXPECT_THAT(Rows(*room), ElementsAre("G", "H", "one", "two", "H", "three"));
    EXPECT_EQ(Text(*room, "LastMessage.Contents"), "three");
    // The header of today's lines says so; an earlier day's names its day.
    std::vector<String> today;
    for (const auto& row : room->MessageList()->GetIndexedModels()) {
        if (row.As<TimeHeaderModel>()) today.push_back(Text(*row, "MessageSentToday"));
    }
    EXPECT_THAT(today, ElementsAre("False", "True"));
    EXPECT_THAT(room->OtherPlayerIds(), testing::UnorderedElementsAre("ann", "bob"));

    // Without a channel there is nothing to show, not even the greeting.
    room->SetChannelId(String());
    EXPECT_THAT(Rows(*room), testing::IsEmpty());

    // Two minutes apart across local midnight are two days.
    const auto late = Room(ChatType::Alliance, "a9");
    // The same sum as Noon with a free hour, so that both sides of midnight can be reached.
    const auto at = [](int day, int hour, int minute) {
        return (DateTime(2026, 3, day, hour, minute, 0) - DateTime::FromUnixMilliseconds(0).ToLocalTime())
            .TotalMilliseconds();
    };
    // 23:59 on day three and 00:01 on day four: grouping by hours passed instead of by calendar
    // day would give a single header.
    m_chat->Say("a9", "ann", "late", at(3, 23, 59));
    m_chat->Say("a9", "bob", "early", at(4, 0, 1));
    EXPECT_THAT(Rows(*late), ElementsAre("H", "late", "H", "early"));
}

TEST_F(Chat, AChannelTheChatDoesNotKnowLeavesTheRoomEmptyAndARefusedJoinMarksTheRoomUntilTheNext) {
    const auto room = Room(ChatType::Alliance, "a1", Make<AllianceChatGreetingModel>(5));
    m_chat->Say("a1", "ann", "one", Noon(1));
    ASSERT_THAT(Rows(*room), ElementsAre("G", "H", "one"));
    m_chat->Unknown.Add("a2");
    // Clears the join of a1, so what is left in the log comes from the switch to a2 alone.
    m_chat->Log.clear();
    room->SetChannelId("a2");
    EXPECT_THAT(Rows(*room), testing::IsEmpty()) << "not the lines of the channel before";
    EXPECT_THAT(m_chat->Log, ElementsAre("leave a1")) << "no join of a channel the service does not know";
    EXPECT_FALSE(m_chat->Listeners.Contains("a2"));

    // The service knows a3 but answers its subscription with an error. That is a different case
    // from a2, which is not even tried: here the join is made and the room is marked.
    m_chat->Refused.Add("a3");
    room->SetChannelId("a3");
    EXPECT_TRUE(room->InError());
    // The join that follows succeeds, and the mark goes with it. The room then lists its greeting
    // and its lines again.
    m_chat->Unknown.Remove("a2");
    room->SetChannelId("a2");
    EXPECT_FALSE(room->InError());
    m_chat->Say("a2", "bob", "two", Noon(2));
    EXPECT_THAT(Rows(*room), ElementsAre("G", "H", "two"));
}

/// The player signed in as persona "p-me".
class SignedInAsMe final : public SessionOnlyAuthService {
public:
    // Matches the persona that Say gives to the lines of player "me", so those lines count as the
    // player's own.
    String GetActivePersonaId() const override { return "p-me"; }
};

// A room is of the player's galaxy, and loads from each subscription until its history has come; a line is the
// player's own by the persona that sent it, and takes the row of the player's own lines by its sender.
TEST_F(Chat, ARoomLoadsItsHistoryAfterEachSubscriptionAndALineKnowsWhetherThePlayerSentIt) {
    // Takes the place of the fixture's auth service, and is registered before the room is made so
    // that the room and its lines see this persona.
    m_services->Register<IAuthService>(Make<SignedInAsMe>());
    const auto room = Room(ChatType::Alliance, "a1");
    EXPECT_EQ(Text(*room, "IsLocalPlayerGalaxy"), "True");
    EXPECT_EQ(Text(*room, "IsLoading"), "False") << "the first update counts as the history";
    // StagedChat does not report subscriptions by itself, so the test does. Loading then lasts
    // until the next update of the lines, which the Say below brings.
    room->OnSubscribed({"a1", "a1"});
    EXPECT_EQ(Text(*room, "IsLoading"), "True");
    m_chat->Say("a1", "me", "mine", Noon(1));
    EXPECT_EQ(Text(*room, "IsLoading"), "False");
    m_chat->Say("a1", "ann", "hers", Noon(1, 1));
    std::vector<String> lines;
    for (const auto& row : room->MessageList()->GetIndexedModels()) {
        // Each entry joins the text, the own-line flag and the row template, so one comparison
        // checks that flag and template agree.
        if (const auto line = row.As<ChatMessageModel>())
            lines.push_back(Text(*line, "Contents") + " " + Text(*line, "IsPlayer") + " " + line->UITemplateType());
    }
    EXPECT_THAT(lines, ElementsAre("mine True LocalPlayer", "hers False OtherPlayers"));
}

// A line's title is its sender's title for the kind of room; a pooled line moved to a line of nobody shows nobody and
// keeps the title it had.
TEST_F(Chat, ALineTakesItsSendersTitleForItsRoomAndALineOfNobodyKeepsTheTitleItHad) {
    auto ann = Make<ChatMessage>();
    ann->PlayerId = "ann";
    ann->PersonaId = "p-ann";
    const auto sender = m_shared->GetPlayerModelProxy("Sender", EntityId("ann"));
    // A plain reference into the model that sender holds, so sender is kept until the last
    // comparison is done.
    const auto& player = *sender->TryCastReferencedModel<PlayerModel>();
    const auto line = Make<ChatMessageModel>(*m_services);
    const auto title = [&] { return line->TryGetModel<ProxyModel>(String("DisplayTitle"))->ReferencedModel(); };
    // The same line model is given a new kind of room each time, as happens to a pooled row, so a
    // title left over from the round before would show wherever the titles differ. The empty
    // string covers a room without a type.
    for (const char* room : {ChatType::Coalition, ChatType::Faction, ChatType::Alliance, ChatType::Custom, ""}) {
        line->SetData(ann, room, 0);
        line->UITemplateType();
        EXPECT_EQ(title(), player.ChatTitle(room)) << room;
    }
    // Guards the checks around it: if the titles were one and the same model, the comparisons
    // would pass without proving anything.
    EXPECT_NE(player.ChatTitle(ChatType::Faction), player.ChatTitle(ChatType::Custom));

    line->SetData(ann, ChatType::Faction, 0);
    auto nobody = Make<ChatMessage>();
    nobody->Contents = "from nobody";
    // The kind of room changes as well, but with no player id on the message the title is left as
    // it was for Faction.
    line->SetData(nobody, ChatType::Alliance, 0);
    const auto empty = m_shared->GetEmptyPlayerModelProxy("Empty");
    // Compared as objects: the line points at the shared empty player, not at a blank one of its
    // own.
    EXPECT_EQ(line->TryGetModel<ProxyModel>(String("Player"))->ReferencedModel(), empty->ReferencedModel());
    EXPECT_EQ(title(), player.ChatTitle(ChatType::Faction));
    EXPECT_EQ(Text(*line, "Contents"), "from nobody");
    for (const auto& proxy : {sender, empty}) proxy->Dispose();
    line->Dispose();
}

TEST_F(Chat, MutedSendersAndLinesWithoutAPlayerLeaveAndEveryRowMatchesItsLine) {
    const auto room = Room(ChatType::Alliance, "a1", Make<AllianceChatGreetingModel>(5));
    // The first listing has ann at row 2, a header at row 3 and bob's lines at rows 4 and 5. The
    // line without a player takes no row.
    m_chat->Say("a1", "ann", "ann on day one", Noon(1));
    m_chat->Say("a1", "", "from nobody", Noon(1, 5));
    m_chat->Say("a1", "bob", "bob on day two", Noon(2));
    m_chat->Say("a1", "bob", "bob again", Noon(2, 1));
    EXPECT_THAT(Rows(*room), ElementsAre("G", "H", "ann on day one", "H", "bob on day two", "bob again"));

    // Muting ann moves bob's lines up: the header in the way gives its row to a line.
    Mute({"ann"});
    m_chat->Tell("a1");
    EXPECT_THAT(Rows(*room), ElementsAre("G", "H", "bob on day two", "bob again"));
    // Row 3 was a header before and now holds "bob again", which came up from row 5. Its
    // MessageIndex has to follow, because a report finds its place among the lines through it.
    const auto row = room->MessageList()->Item(3).As<ChatMessageModel>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->MessageIndex(), 3);
    EXPECT_EQ(Text(*row, "DisplayName"), "bob");
}

// A change of the mute list marks the player it names as muted, and unmuting clears the mark: the player's tooltip
// offers Mute or Unmute by it.
TEST_F(Chat, AMuteListChangeMarksThePlayerItNamesAndUnmutingClearsIt) {
    // Creating the model is what registers the listener with the chat, so it must exist before
    // MuteListener is called.
    const auto muted = Make<MutedPlayersModel>(*m_services);
    const auto player = m_shared->GetPlayerModelProxy("Player", EntityId("ann"));
    // Reads through the proxy on each call, so the flag comes from the shared player model and not
    // from a copy taken earlier.
    const auto isMuted = [&] { return player->ReferencedModel()->TryGetModel<BoolModel>("IsMuted")->AsBool(); };
    EXPECT_FALSE(isMuted());
    ASSERT_TRUE(m_chat->MuteListener);
    auto list = Make<MuteListData>();
    list->MutedList = {RuntimeEntityRef(EntityId("ann"))};
    m_chat->MuteListener(EntityId("ann"), list);
    EXPECT_TRUE(isMuted());
    // The callback names the player and brings the whole list. Ann is no longer in it, and that
    // absence is what clears her mark.
    m_chat->MuteListener(EntityId("ann"), Make<MuteListData>());
    EXPECT_FALSE(isMuted());
    player->Dispose();
    muted->Dispose();
}

TEST_F(Chat, UnreadLinesCountOnlyOnceARoomWasOpenedAndNeverInTheFactionRoom) {
    const auto alliance = Room(ChatType::Alliance, "a1");
    const auto faction = Room(ChatType::Faction, "f1");
    m_chat->Say("a1", "ann", "before", Noon(1));
    m_chat->Say("f1", "ann", "before", Noon(1));
    // The room has a line but has not been opened, so nothing counts as unread yet.
    EXPECT_EQ(alliance->NewMessagesCount(), 0);

    alliance->OnRoomSelected();
    faction->OnRoomSelected();
    EXPECT_EQ(Text(*alliance, "UnreadMessagesCount"), "0");
    // Both rooms get the same lines, so the difference between their counts comes from the kind of
    // room alone.
    for (int i = 1; i <= 3; ++i) {
        m_chat->Say("a1", "ann", "new", Noon(1, i));
        m_chat->Say("f1", "ann", "new", Noon(1, i));
    }
    EXPECT_EQ(Text(*alliance, "UnreadMessagesCount"), "3");
    EXPECT_EQ(Text(*alliance, "HasUnreadMessages"), "True");
    EXPECT_EQ(faction->NewMessagesCount(), 0);
    // Adds 97 lines to the three before, 100 in all, which is past the 99 that can be written out.
    // Their times rise by a millisecond each after the third line, so they stay in order and on
    // the same day.
    for (int i = 4; i <= 100; ++i) m_chat->Say("a1", "ann", "more", Noon(1, 3) + i);
    EXPECT_EQ(Text(*alliance, "UnreadMessagesCount"), "99+");
}

TEST_F(Chat, AReportQuotesTheLinesBeforeTheChosenOneCountingLinesNotRows) {
    const auto room = Room(ChatType::Alliance, "a1", Make<AllianceChatGreetingModel>(5));
    int minute = 0;
    // Five lines on one day, so the rows are the greeting, one header, and then "a" to "e" at rows
    // 2 to 6.
    for (const char* text : {"a", "b", "c", "d", "e"}) m_chat->Say("a1", "ann", text, Noon(1, minute++));
    // Asks for up to three lines that come before position 2, which is "c" and is itself left out.
    // There are just two, "a" and "b", each written as persona, colon and text, and joined by a
    // full stop.
    EXPECT_EQ(room->GetLastXMessagesTranscriptStartingFromY(3, 2), "p-ann:a.p-ann:b");
    // A position beyond the last line is cut to the number of lines, so 9 gives the same as 5: the
    // last three.
    EXPECT_EQ(room->GetLastXMessagesTranscriptStartingFromY(3, 9), "p-ann:c.p-ann:d.p-ann:e");
    EXPECT_EQ(room->GetLastXMessagesTranscriptStartingFromY(3, 5), "p-ann:c.p-ann:d.p-ann:e");
    // The row of "c" comes after the greeting and the header; as a line it is the third.
    const auto c = room->MessageList()->Item(4).As<ChatMessageModel>();
    EXPECT_EQ(c->MessageIndex(), 4);
    // Row 4 less the greeting and the header gives position 2. Row 1 is the header, which is no
    // line, and gives -1.
    EXPECT_EQ(room->MessagePosition(c->MessageIndex()), 2);
    EXPECT_EQ(room->MessagePosition(1), -1);
    EXPECT_EQ(room->GetLastXMessagesTranscriptStartingFromY(3, room->MessagePosition(c->MessageIndex())),
              "p-ann:a.p-ann:b");
}

TEST_F(Chat, ThePreviewQueuesNewLinesFromPooledModelsAndKeepsTheLastThree) {
    const auto room = Room(ChatType::Faction, "f1");
    // Said before the preview exists, so they arrive as the room's history: the latest three go to
    // the graveyard and none is queued to be shown.
    for (int i = 0; i < 4; ++i) m_chat->Say("f1", "ann", Format("old {0}", i), Noon(1, i));
    const auto preview = Make<ChatPreviewModel>("Preview", *m_services);
    preview->SetActiveChannelModel(room);
    const auto& lines = preview->MessageList();
    EXPECT_EQ(lines->GraveyardModelCount(), 3);
    EXPECT_EQ(lines->QueuedModelCount(), 0);

    m_chat->Say("f1", "bob", "new", Noon(1, 10));
    ASSERT_EQ(lines->QueuedModelCount(), 1);
    // Disabling drops what is queued but keeps the history.
    preview->SetPreviewEnabled(false);
    EXPECT_EQ(lines->QueuedModelCount(), 0);
    EXPECT_EQ(lines->GraveyardModelCount(), 3);

    // Another room takes the place of the first one's lines.
    const auto other = Room(ChatType::Alliance, "a1");
    m_chat->Say("a1", "cat", "only", Noon(1));
    preview->SetActiveChannelModel(other);
    EXPECT_EQ(lines->GraveyardModelCount(), 1);
    // The preview has moved to the other room, so a line in the first one must not be queued.
    m_chat->Say("f1", "bob", "unheard", Noon(1, 20));
    EXPECT_EQ(lines->QueuedModelCount(), 0);
    preview->Dispose();
}

TEST_F(Chat, ATimedOutPreviewLineIsHandedOutOnceAndTheRoomsNewestWaitForTheirTurn) {
    const auto room = Room(ChatType::Faction, "f1");
    m_chat->Say("f1", "ann", "old", Noon(1));  // The room's first lines come as its history, not as new ones.
    const auto preview = Make<ChatPreviewModel>("Preview", *m_services);
    preview->SetActiveChannelModel(room);
    const auto& lines = preview->MessageList();
    int minute = 0;
    // Five new lines while none is taken out, so they all wait in the queue; "old" is history and
    // not among them.
    for (const char* text : {"soon gone", "gone too", "third newest", "second newest", "newest"})
        m_chat->Say("f1", "bob", text, Noon(1, ++minute));
    ASSERT_EQ(lines->QueuedModelCount(), 5);
    // Their time runs out, which announces each as timed out and as removed: two returns of one model. The room's
    // three newest lines wait on for their turn, in order and with no time-out; the older ones give way.
    StepSeconds(ChatPreviewModel::MESSAGE_TIMEOUT + 1);
    EXPECT_EQ(lines->QueuedModelCount(), 3);
    StepSeconds(ChatPreviewModel::MESSAGE_TIMEOUT + 1);
    ASSERT_EQ(lines->QueuedModelCount(), 3);

    m_chat->Say("f1", "bob", "first", Noon(1, 10));
    m_chat->Say("f1", "cat", "second", Noon(1, 11));
    ModelList taken;
    std::vector<String> texts;
    // Empties the queue; BeginConsumingNextModel gives null when nothing waits, which ends the
    // loop. The models are kept in taken so that they can be compared as objects afterwards.
    while (const auto model = lines->BeginConsumingNextModel()) {
        taken.push_back(model);
        texts.push_back(model.As<ChatMessageModel>()->Message()->Contents);
    }
    EXPECT_THAT(texts, ElementsAre("third newest", "second newest", "newest", "first", "second"));
    for (size_t i = 0; i < taken.size(); ++i) {
        // A model returned to the pool twice could be handed out for two lines, and two entries
        // here would then be the same object.
        for (size_t j = i + 1; j < taken.size(); ++j) EXPECT_NE(taken[i], taken[j]) << texts[i] << ", " << texts[j];
    }
    preview->Dispose();
}

// The strip shows two lines and takes the next waiting one when one of them goes, once it has been shown for a while
// and its hiding is done. On a loaded machine that can come after a waiting line's few seconds: the lines behind the
// two on show must still come, in order, or the strip stands on a line older than the newest two.
TEST_F(Chat, ThePreviewEndsOnTheRoomsNewestLinesWhenTheLinesOnShowGoAfterThoseWaitingTimedOut) {
    const auto room = Room(ChatType::Faction, "f1");
    m_chat->Say("f1", "ann", "old", Noon(1));
    const auto preview = Make<ChatPreviewModel>("Preview", *m_services);
    preview->SetActiveChannelModel(room);
    const auto& lines = preview->MessageList();
    // Turns an empty queue into "(none)", so a failed comparison prints a readable text and does
    // not dereference null.
    const auto text = [](const Ref<ModelBase>& model) {
        return model ? model.As<ChatMessageModel>()->Message()->Contents : String("(none)");
    };
    // The strip brings back the room's one line, three come at once, and the first takes the free place.
    const auto history = lines->ResurrectLatestModelFromGraveyard();
    int minute = 0;
    for (const char* said : {"One", "Two", "Three"}) m_chat->Say("f1", "bob", said, Noon(1, ++minute));
    const auto one = lines->BeginConsumingNextModel();
    ASSERT_EQ(text(one), "One");

    // The two on show go in turn only after the waiting lines' time, each giving its place to the next.
    StepSeconds(ChatPreviewModel::MESSAGE_TIMEOUT + 1);
    // Finishing has to succeed for a model that is on show. It frees one place, and the line that
    // waited longest comes next although its time ran out long before.
    ASSERT_TRUE(lines->FinishConsumingModel(history));
    EXPECT_EQ(text(lines->BeginConsumingNextModel()), "Two");
    ASSERT_TRUE(lines->FinishConsumingModel(one));
    EXPECT_EQ(text(lines->BeginConsumingNextModel()), "Three");
    // Nothing waits any more: "Two" and "Three", the newest lines of the room, are the ones left
    // on show.
    EXPECT_EQ(lines->BeginConsumingNextModel(), nullptr);
    preview->Dispose();
}

TEST_F(Chat, ThePreviewListsEachLineOnceHoweverOftenTheChatIsOpenedAndClosed) {
    const auto room = Room(ChatType::Faction, "f1");
    m_chat->Say("f1", "ann", "hello", Noon(1));
    const auto preview = Make<ChatPreviewModel>("Preview", *m_services);
    preview->SetActiveChannelModel(room);
    const auto& lines = preview->MessageList();
    // Lists what is waiting or on show before what is buried, and the comparisons below rely on
    // that order: "hi" stands first while it is shown and moves behind "hello" when it is done.
    const auto contents = [&] {
        std::vector<String> texts;
        for (const auto& model : lines->AllModels()) texts.push_back(model.As<ChatMessageModel>()->Message()->Contents);
        return texts;
    };
    EXPECT_THAT(contents(), ElementsAre("hello"));

    // The chat opened and closed again: its history is the room's, not the room's added to what was there.
    preview->SetPreviewEnabled(false);
    // Enabling takes in the room's history again, and the line in it is already in the graveyard.
    preview->SetPreviewEnabled(true);
    EXPECT_THAT(contents(), ElementsAre("hello"));

    // A new line shown and done joins the history once; a line on show is not buried beside itself.
    m_chat->Say("f1", "bob", "hi", Noon(1, 1));
    const auto shown = lines->BeginConsumingNextModel();
    ASSERT_TRUE(shown);
    // By now "hi" is on show and also part of the room's history, so closing and opening the
    // preview here could add it a second time.
    preview->SetPreviewEnabled(false);
    preview->SetPreviewEnabled(true);
    EXPECT_THAT(contents(), ElementsAre("hi", "hello"));
    lines->FinishConsumingModel(shown);
    EXPECT_THAT(contents(), ElementsAre("hello", "hi"));
    preview->SetPreviewEnabled(false);
    preview->SetPreviewEnabled(true);
    EXPECT_THAT(contents(), ElementsAre("hello", "hi"));

    // The room leaves its channel and joins it again, as after a lost connection: the history read afresh brings the
    // same lines as new objects, and they take no second place, whether buried or on show.
    const auto onShow = lines->ResurrectLatestModelFromGraveyard();
    // The empty id leaves the channel, so that setting the same id afterwards is a change and
    // leads to a new join.
    room->SetChannelId(String());
    room->SetChannelId("f1");
    m_chat->ReadHistoryAgain("f1");
    EXPECT_THAT(contents(), ElementsAre("hi", "hello"));
    // "hey" is queued as a new line, and the reading that follows brings it once more as another
    // object with the same message id.
    m_chat->Say("f1", "cat", "hey", Noon(1, 2));
    m_chat->ReadHistoryAgain("f1");
    EXPECT_THAT(contents(), ElementsAre("hey", "hi", "hello"));
    preview->Dispose();
}

/// The chat screen with its three rooms and a failing send.
class ChatScreen : public Chat {
protected:
    ChatScreen() {
        // Puts the player's data in place before Initialize, which already looks for the faction's
        // room. The summary has no alliance id, so the player starts without an alliance.
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        auto rooms = Make<PlayerChatRoomsData>();
        rooms->FactionChatRoomName = "dominion";
        m_services->EntityManager()->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
        m_services->EntityManager()->Update();
        // Registered before Initialize, so that the provider finds the socket whose events it
        // follows.
        m_services->Register<IWebsocketService>(m_socket);
        m_provider->Initialize(*m_services);
        // Makes the provider reachable through the data service, which is how a friend's row finds
        // it to start a chat.
        m_services->GetProvider<IUIDataProvidingService>()->AddDataProvider(m_provider);
    }
    ~ChatScreen() override {
        // Drops a request that was left unanswered, along with whatever its callback holds, before
        // the provider is taken out and disposed.
        m_chat->Pending1on1 = nullptr;
        m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(m_provider);
        m_provider->Dispose();
    }
    // Plays a press on the screen: the key says which model is meant and the action what to do
    // with it. The result tells whether the provider handled it.
    bool Act(std::string_view key, const char* action, Values params = {}) {
        return m_provider->HandleDataAction(*UIDataKey::CreateDataKey(key), action, params);
    }

    Ref<SocketStandIn> m_socket = Make<SocketStandIn>();
    Ref<ChatDataProvider> m_provider = Make<ChatDataProvider>();
};

TEST_F(ChatScreen, ConnectingJoinsTheFactionRoomAndASendThatFailsTwiceKeepsTheText) {
    // The room has the id that FindWorldChatRoom answers with, and it is selected without the test
    // doing so.
    EXPECT_EQ(m_provider->FactionRoom()->ChannelId(), "world");
    EXPECT_EQ(m_provider->SelectedRoom(), m_provider->FactionRoom());
    // The player is in no alliance and has no conversation, so the faction's room is the one row.
    EXPECT_EQ(m_provider->Chat()->TryGetModel<ListModelCollection>(String("RoomList"))->Count(), 1);

    Act("Chat", "SetMessageText", {Value(String("hello"))});
    Act("Chat", "SendMessage");
    // The first failure sends the text again, which gives the second log entry. The second failure
    // gives up, shows a popup and leaves the text in the field to be sent anew.
    m_provider->OnMessageSentFailed("world", "hello", nullptr);
    m_provider->OnMessageSentFailed("world", "hello", nullptr);
    EXPECT_THAT(m_chat->Log, testing::Contains("send world hello").Times(2));
    EXPECT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(Text(*m_provider->Chat(), "MessageField"), "hello");

    Act("Chat", "SendMessage");
    m_provider->OnMessageSent();
    EXPECT_EQ(Text(*m_provider->Chat(), "MessageField"), "");
}

/// Answers every player's summary at once, with the player's id as its name.
class NamesAtOnce final : public IRemotePlayerInfoService {
public:
    // Calls back before it returns, so a name asked for during a refresh is there when the refresh
    // ends.
    void RequestSummary(const String& id, SummaryCallback callback) override {
        auto summary = Make<PlayerSummaryContentsData>();
        summary->DisplayName = "name of " + id;
        callback(id, summary);
    }
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String& id, Delegate<void(const String&)> callback) override {
        // The same "p-" rule that StagedChat::Say uses, so personas looked up here agree with
        // those on the lines.
        callback("p-" + id);
    }
};

// Refreshes asked for while one runs wait for it, and run after it as one refresh that does what each asked.
TEST_F(ChatScreen, RefreshesAskedForDuringOneRunAfterItAsOneRefreshOfBoth) {
    m_services->Register<IRemotePlayerInfoService>(Make<NamesAtOnce>());
    // Holding the world room's answer keeps the first refresh unfinished for as long as the test
    // needs.
    m_chat->HoldWorldRoom = true;
    // Setting up the screen has already asked for the world room, so the requests are counted from
    // here.
    const int before = m_chat->WorldRoomRequests;
    m_provider->FetchAndUpdateChatRooms(false, false);
    ASSERT_EQ(m_chat->HeldWorldRoom.size(), 1u);

    // Meanwhile the player joins an alliance with rooms and is given a conversation with Ann.
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    summary->Contents->AllianceId = "al-7";
    auto rooms = Make<PlayerChatRoomsData>();
    rooms->FactionChatRoomName = "dominion";
    auto talk = Make<CustomChatRoomInfoData>();
    talk->RoomId = "room-ann";
    talk->ChannelId = "ch-ann";
    talk->MembersList = {RuntimeEntityRef(EntityId("me")), RuntimeEntityRef(EntityId("ann"))};
    rooms->CustomChatRoomList.push_back(talk);
    auto allianceRooms = Make<AllianceChatRoomsData>();
    allianceRooms->ChatRooms = Make<AllianceChatRoomIdsData>();
    allianceRooms->ChatRooms->AllianceChatRoomId = "ch-alliance";
    const auto entities = m_services->EntityManager();
    // The player's data goes in first and names the alliance; the alliance's rooms follow under
    // its own id. Both are there before the second refresh is asked for, and still nothing may
    // change until the first one ends.
    entities->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
    entities->Update();
    entities->UpdateEntityData(EntityId("al-7"), {}, {allianceRooms});
    entities->Update();
    m_provider->FetchAndUpdateChatRooms(true, false);
    EXPECT_EQ(m_chat->HeldWorldRoom.size(), 1u) << "nothing more runs while the first refresh does";
    EXPECT_TRUE(m_provider->AllianceRoom()->ChannelId().IsNullOrEmpty());
    EXPECT_TRUE(m_provider->CustomRooms().IsEmpty());

    // The answer ends the first refresh and starts the waiting one within the same call, so the
    // new request is already held when this returns.
    std::exchange(m_chat->HeldWorldRoom, {}).at(0)();
    ASSERT_EQ(m_chat->HeldWorldRoom.size(), 1u) << "the waiting requests run as one refresh";
    std::exchange(m_chat->HeldWorldRoom, {}).at(0)();
    // One request for the refresh that was running and one for what was asked for meanwhile.
    // Dropping the waiting ones would give 1, and running them one by one would give more than 2.
    EXPECT_EQ(m_chat->WorldRoomRequests - before, 2);
    EXPECT_EQ(m_provider->AllianceRoom()->ChannelId(), "ch-alliance");
    EXPECT_TRUE(m_provider->CustomRooms().Contains("room-ann"));
}

// A conversation is shown under its last member who is not the player, marked new while the player has not opened it,
// and left once nobody else is in it; an alliance room whose id goes empty is cleared, and a coalition room that goes
// sends the player back to the faction's.
TEST_F(ChatScreen, ARoomTakesItsLastOtherMemberAndEmptyIdsClearOrCloseTheAlliancesRooms) {
    m_services->Register<IRemotePlayerInfoService>(Make<NamesAtOnce>());
    const auto entities = m_services->EntityManager();
    // Puts one conversation and the alliance's two rooms into the entities and refreshes. Empty
    // strings stand for rooms that are gone. The player stays in alliance al-7 in each call, so a
    // room that is cleared here is cleared by its empty id and not by leaving the alliance.
    const auto push = [&](std::vector<const char*> members, const char* allianceRoom, const char* coalitionRoom) {
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->AllianceId = "al-7";
        auto rooms = Make<PlayerChatRoomsData>();
        rooms->FactionChatRoomName = "dominion";
        auto talk = Make<CustomChatRoomInfoData>();
        talk->RoomId = "room-3";
        talk->ChannelId = "ch-3";
        talk->Unseen = true;
        for (const char* member : members) talk->MembersList.emplace_back(EntityId(member));
        rooms->CustomChatRoomList.push_back(talk);
        auto allianceRooms = Make<AllianceChatRoomsData>();
        allianceRooms->ChatRooms = Make<AllianceChatRoomIdsData>();
        allianceRooms->ChatRooms->AllianceChatRoomId = allianceRoom;
        allianceRooms->ChatRooms->CoalitionChatRoomId = coalitionRoom;
        entities->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
        entities->UpdateEntityData(EntityId("al-7"), {}, {allianceRooms});
        entities->Update();
        m_provider->FetchAndUpdateChatRooms(true, true);
    };

    push({"ann", "me", "bob"}, "ch-alliance", "ch-coalition");
    const auto room = m_provider->CustomRooms().GetOrDefault("room-3");
    ASSERT_TRUE(room);
    // Of ann, me and bob, the last who is not the player is bob, and his name from NamesAtOnce
    // becomes the name of the room.
    EXPECT_EQ(room->OtherPlayerId(), EntityId("bob"));
    EXPECT_EQ(Text(*room, "RoomName"), "name of bob");
    EXPECT_EQ(Text(*room, "IsNewChatRoom"), "True") << "the player has not opened it yet";
    EXPECT_EQ(Text(*room, "MemberCount"), "3") << "the player too";
    EXPECT_EQ(m_provider->AllianceRoom()->ChannelId(), "ch-alliance");
    EXPECT_EQ(m_provider->CoalitionRoom()->ChannelId(), "ch-coalition");

    // The coalition's room is selected first, so that its closing has to move the selection as
    // well.
    m_provider->SelectRoom(m_provider->CoalitionRoom());
    push({"me"}, "", "");
    EXPECT_FALSE(m_provider->CustomRooms().Contains("room-3"));
    // Left by its room id, not by its channel id ch-3: the conversation itself is given up, not
    // just the subscription to its channel.
    EXPECT_THAT(m_chat->Log, testing::Contains("leave room room-3"));
    EXPECT_TRUE(m_provider->AllianceRoom()->ChannelId().IsNullOrEmpty());
    EXPECT_TRUE(m_provider->CoalitionRoom()->ChannelId().IsNullOrEmpty());
    EXPECT_EQ(m_provider->SelectedRoom(), m_provider->FactionRoom()) << "the coalition's room closed";

    // Leaving the alliance clears its room, and the faction's room takes the place of the open one.
    push({"me"}, "ch-alliance", "");
    ASSERT_EQ(m_provider->AllianceRoom()->ChannelId(), "ch-alliance");
    m_provider->SelectRoom(m_provider->AllianceRoom());
    // A summary without an alliance id. No refresh is asked for here: the change of the entity
    // alone clears the room and moves the selection.
    auto left = Make<PlayerSummaryData>();
    left->Contents = Make<PlayerSummaryContentsData>();
    entities->UpdateEntityData(EntityId("me"), {}, {left});
    entities->Update();
    EXPECT_TRUE(m_provider->AllianceRoom()->ChannelId().IsNullOrEmpty());
    EXPECT_EQ(m_provider->SelectedRoom(), m_provider->FactionRoom());
}

// A refused alliance or coalition room says so while the player's alliance is in one; a coalition's room of an
// alliance that has left its coalition says nothing.
TEST_F(ChatScreen, ARefusedAllianceOrCoalitionRoomSaysSoWhileThePlayerBelongsToIt) {
    AddTexts(*m_services,
             {{"txt_err_chat_alliancetab_text", "alliance"}, {"txt_err_chat_coalitiontab_text", "coalition"}});
    // Refused before the rooms get their ids, so the joins that follow from belong() already fail.
    m_chat->Refused.Add("ch-alliance");
    m_chat->Refused.Add("ch-coalition");
    const auto entities = m_services->EntityManager();
    // Keeps the alliance and both of its room ids, and varies just the coalition that the alliance
    // belongs to.
    const auto belong = [&](const char* coalition) {
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->AllianceId = "al-7";
        auto rooms = Make<PlayerChatRoomsData>();
        rooms->FactionChatRoomName = "dominion";
        auto allianceRooms = Make<AllianceChatRoomsData>();
        allianceRooms->ChatRooms = Make<AllianceChatRoomIdsData>();
        allianceRooms->ChatRooms->AllianceChatRoomId = "ch-alliance";
        allianceRooms->ChatRooms->CoalitionChatRoomId = "ch-coalition";
        auto subscription = Make<AllianceSubscriptionData>();
        subscription->Summary = Make<AllianceSummaryData>();
        subscription->Summary->CoalitionId = RuntimeEntityRef(EntityId(coalition));
        entities->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
        entities->UpdateEntityData(EntityId("al-7"), {}, {allianceRooms, subscription});
        entities->Update();
        m_provider->FetchAndUpdateChatRooms(true, true);
    };
    const auto shown = [&] {
        // Reads the message only while the error flag is set, so a text left behind in the model
        // does not count as shown.
        const bool error = m_provider->Chat()->TryGetModel<PrimitiveModel>(String("IsError"))->AsBool();
        return error ? Text(*m_provider->Chat(), "ErrorMessage") : String();
    };
    belong("co-1");
    m_provider->SelectRoom(m_provider->AllianceRoom());
    EXPECT_EQ(shown(), "alliance");
    m_provider->SelectRoom(m_provider->CoalitionRoom());
    EXPECT_EQ(shown(), "coalition");
    belong("");
    // The coalition's room is still the selected one, so the faction's is selected in between to
    // make the next call a real change. The coalition's channel is still named and still refused,
    // and yet no error may show, since the alliance is in no coalition.
    m_provider->SelectRoom(m_provider->FactionRoom());
    m_provider->SelectRoom(m_provider->CoalitionRoom());
    EXPECT_EQ(shown(), "");
}

// The alliance room is never the room to go back to: the room before it stays the previous one.
TEST_F(ChatScreen, TheAllianceRoomNeverBecomesThePreviousChat) {
    const auto previous = [&] {
        return m_provider->Chat()->TryGetModel<ProxyModel>(String("PreviousChat"))->ReferencedModel();
    };
    // The rows build on one another and on the start in the faction's room. Going from the
    // alliance to the coalition leaves the faction as the previous chat. Going from the coalition
    // to the alliance makes the coalition previous, and it stays so on the way back to the
    // faction.
    const struct {
        Ref<ChatChannelModel> selected;
        Ref<ChatChannelModel> previous;
    } steps[] = {{m_provider->AllianceRoom(), m_provider->FactionRoom()},
                 {m_provider->CoalitionRoom(), m_provider->FactionRoom()},
                 {m_provider->AllianceRoom(), m_provider->CoalitionRoom()},
                 {m_provider->FactionRoom(), m_provider->CoalitionRoom()}};
    for (const auto& step : steps) {
        m_provider->SelectRoom(step.selected);
        EXPECT_EQ(m_provider->SelectedRoom(), step.selected);
        EXPECT_EQ(previous(), Ref<ModelBase>(step.previous)) << step.selected->ChatChannelType();
    }
}

// One error shows at a time: the connection's first, then the channel list's, then the selected room's own.
TEST_F(ChatScreen, TheConnectionsErrorShowsBeforeTheChannelListsAndThoseBeforeTheRoomsOwn) {
    AddTexts(*m_services, {{"txt_err_chat_factiontab_text", "faction"},
                           {"txt_err_chat_channellist_text", "channel list"},
                           {"txt_err_chat_connection_text", "connection"},
                           {"txt_err_chat_connection_button", "connect"}});
    // The expected texts are taken from the same service that the screen uses, so the checks
    // compare which text is shown and not how it is written.
    const auto& loc = *m_services->GetProvider<ILocalizationService>();
    const auto shown = [&] {
        const bool error = m_provider->Chat()->TryGetModel<PrimitiveModel>(String("IsError"))->AsBool();
        return error ? Text(*m_provider->Chat(), "ErrorMessage") : String();
    };
    m_chat->WorldRoomError = true;
    // The faction's room cannot be found, which gives the selected room an error of its own.
    m_provider->FetchAndUpdateChatRooms(false, false);
    EXPECT_EQ(shown(), loc.Translate("txt_err_chat_factiontab_text"));
    // The errors are raised from the lowest in rank to the highest, and each has to cover the one
    // before while that one still stands.
    m_provider->OnFetchChannelListFailed(nullptr);
    EXPECT_EQ(shown(), loc.Translate("txt_err_chat_channellist_text"));
    m_provider->OnConnectionFailed(nullptr);
    EXPECT_EQ(shown(), loc.Translate("txt_err_chat_connection_text"));
    EXPECT_EQ(Text(*m_provider->Chat(), "ErrorButton"), loc.Translate("txt_err_chat_connection_button"));
    // A room of another kind does not show the faction room's error; "Connect" takes the connection's away.
    m_provider->SelectRoom(m_provider->AllianceRoom());
    // Cleared before "Connect", because connecting looks for the faction's room again and would
    // otherwise bring its error back.
    m_chat->WorldRoomError = false;
    Act("Chat", "Connect");
    EXPECT_EQ(shown(), "") << "the alliance room has no error of its own";
    m_provider->SelectRoom(m_provider->FactionRoom());
    EXPECT_EQ(shown(), "") << "the faction room's error went with the last refresh";
}

// What the rooms answer as the chat comes and goes: a refused faction room shows its tab's error, a reconnection joins
// each conversation's channel again, and a conversation that goes leaves the faction's room open and to go back to.
TEST_F(ChatScreen, ARefusedFactionRoomShowsItsErrorAndConversationsRejoinOrGiveWayToTheFactionRoom) {
    AddTexts(*m_services, {{"txt_err_chat_factiontab_text", "faction"}});
    m_services->Register<IRemotePlayerInfoService>(Make<NamesAtOnce>());
    const auto entities = m_services->EntityManager();
    // Gives the player one conversation with each of the named players, in place of those from the
    // call before, and refreshes. An empty list ends the conversations.
    const auto talks = [&](std::vector<const char*> others) {
        auto rooms = Make<PlayerChatRoomsData>();
        rooms->FactionChatRoomName = "dominion";
        for (const char* other : others) {
            auto talk = Make<CustomChatRoomInfoData>();
            talk->RoomId = String("room-") + other;
            talk->ChannelId = String("ch-") + other;
            talk->MembersList = {RuntimeEntityRef(EntityId("me")), RuntimeEntityRef(EntityId(other))};
            rooms->CustomChatRoomList.push_back(talk);
        }
        entities->UpdateEntityData(EntityId("me"), {}, {rooms});
        entities->Update();
        m_provider->FetchAndUpdateChatRooms(false, true);
    };
    const auto shown = [&] {
        const bool error = m_provider->Chat()->TryGetModel<PrimitiveModel>(String("IsError"))->AsBool();
        return error ? Text(*m_provider->Chat(), "ErrorMessage") : String();
    };
    const auto previous = [&] {
        return m_provider->Chat()->TryGetModel<ProxyModel>(String("PreviousChat"))->ReferencedModel();
    };

    // The fixture has joined the faction's room already, so the chat goes down first; the refusal
    // then meets the join made on reconnecting.
    m_provider->OnDisconnected();
    m_chat->Refused.Add("world");
    m_provider->OnConnectionSucceeded();
    EXPECT_EQ(shown(), "faction") << "the faction's room was refused";
    m_chat->Refused.Remove("world");

    talks({"ann", "bob"});
    ASSERT_EQ(m_provider->CustomRooms().Count(), 2);
    m_chat->Log.clear();
    // Success is reported once more while the conversations are already there. The check asks for
    // a superset, as the log may hold other joins too, such as the faction's.
    m_provider->OnConnectionSucceeded();
    EXPECT_THAT(m_chat->Log, testing::IsSupersetOf({"join ch-ann", "join ch-bob"})) << "a reconnection joins again";

    m_provider->SelectRoom(m_provider->CustomRooms().At("room-ann"));
    m_chat->Log.clear();
    // Bob's conversation exists, so it is opened without a request to the server, and ann's
    // becomes the one to go back to.
    m_provider->Initiate1on1Chat(EntityId("bob"));
    EXPECT_EQ(m_provider->SelectedRoom(), m_provider->CustomRooms().At("room-bob")) << "bob's room is there already";
    EXPECT_THAT(m_chat->Log, testing::Not(testing::Contains("1on1 bob")));
    ASSERT_EQ(previous(), Ref<ModelBase>(m_provider->CustomRooms().At("room-ann")));
    // The open conversation and the previous one end in the same refresh, so neither can take the
    // place of the other and both have to fall back to the faction's room.
    talks({});
    EXPECT_TRUE(m_provider->CustomRooms().IsEmpty());
    EXPECT_EQ(m_provider->SelectedRoom(), m_provider->FactionRoom()) << "the open conversation went";
    EXPECT_EQ(previous(), Ref<ModelBase>(m_provider->FactionRoom())) << "the one to go back to went";
}

// The faction's room found after the chat went down is not joined, and the refresh after the reconnection runs.
TEST_F(ChatScreen, AWorldRoomFoundAfterTheChatWentDownIsNotJoined) {
    m_chat->HoldWorldRoom = true;
    m_provider->FetchAndUpdateChatRooms(false, false);
    ASSERT_EQ(m_chat->HeldWorldRoom.size(), 1u);
    // The flag and the event are both set by hand, since StagedChat does not report a lost
    // connection itself.
    m_chat->Connected = false;
    m_provider->OnDisconnected();
    m_chat->Log.clear();
    // The answer says that the room was found, but it belongs to a connection that is gone, so the
    // room must stay without a channel.
    std::exchange(m_chat->HeldWorldRoom, {}).at(0)();
    EXPECT_TRUE(m_provider->FactionRoom()->ChannelId().IsNullOrEmpty());
    EXPECT_THAT(m_chat->Log, testing::Not(testing::Contains("join world")));

    m_chat->Connected = true;
    m_chat->HoldWorldRoom = false;
    // The refresh that was cut off must not count as still running, or this one would wait behind
    // it and the room would get no id.
    m_provider->OnConnectionSucceeded();
    EXPECT_EQ(m_provider->FactionRoom()->ChannelId(), "world");
}

// The game's socket that opens again leaves a chat that is still connected as it is; a chat that is down starts
// again from no rooms, connecting.
TEST_F(ChatScreen, TheGameSocketOpeningAgainReconnectsOnlyAChatThatIsDown) {
    const auto flag = [&](const char* key) {
        return m_provider->Chat()->TryGetModel<BoolModel>(String(key))->AsBool();
    };
    ASSERT_EQ(m_provider->FactionRoom()->ChannelId(), "world");
    m_chat->Log.clear();
    // The chat is up, so the event must lead to no call on it; the empty log shows that the rooms
    // were not left and joined again.
    m_socket->OnWebsocketOpened.Raise();
    EXPECT_EQ(m_provider->FactionRoom()->ChannelId(), "world") << "still connected";
    EXPECT_THAT(m_chat->Log, testing::IsEmpty());
    EXPECT_FALSE(flag("IsConnecting"));

    // Just the service's flag drops. The provider is not told, and has to find out when the socket
    // opens.
    m_chat->Connected = false;
    m_socket->OnWebsocketOpened.Raise();
    EXPECT_TRUE(m_provider->FactionRoom()->ChannelId().IsNullOrEmpty()) << "the rooms lose their channels";
    EXPECT_TRUE(m_chat->Connected) << "the chat is connected again";
    // Connect has set the service's flag, but nobody has reported success to the provider, so it
    // is still connecting and not yet connected.
    EXPECT_TRUE(flag("IsConnecting"));
    EXPECT_FALSE(flag("IsConnected"));
}

TEST_F(ChatScreen, AOneOnOneRequestThatFailsLetsTheNextOneGo) {
    m_provider->Initiate1on1Chat(EntityId("ann"));
    // One request at a time: while ann's is unanswered, bob's does not go out.
    m_provider->Initiate1on1Chat(EntityId("bob"));
    EXPECT_THAT(m_chat->Log, testing::Contains("1on1 ann"));
    EXPECT_THAT(m_chat->Log, testing::Not(testing::Contains("1on1 bob")));
    // A null result is a failure without a reason, so no popup is shown. The slot is emptied
    // before the callback runs, so a request made from within it would be kept and not
    // overwritten.
    std::exchange(m_chat->Pending1on1, nullptr)(nullptr);
    EXPECT_EQ(m_popups->Open.Count(), 0);
    m_provider->Initiate1on1Chat(EntityId("bob"));
    EXPECT_THAT(m_chat->Log, testing::Contains("1on1 bob"));

    // A player who muted the local one says so, and the next request goes out too.
    auto muted = Make<Create1on1ChatResultData>();
    muted->Create1on1ChatResultStatus = Create1on1ChatResultData::Create1on1ChatResultStatusEnum::MutedByPlayer;
    // This answer carries a reason, which is shown, and it frees the way for the next request just
    // as the failure did.
    std::exchange(m_chat->Pending1on1, nullptr)(muted);
    EXPECT_EQ(m_popups->Open.Count(), 1);
    m_provider->Initiate1on1Chat(EntityId("cat"));
    EXPECT_THAT(m_chat->Log, testing::Contains("1on1 cat"));
}

// Built on Chat and not on ChatScreen, because the provider has to be made after the holdings are
// taken and destroyed before the test ends.
TEST_F(Chat, TheScreenClosedWithARequestOutstandingLetsGoOfItsListenersAndTakesTheLateAnswerSafely) {
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    auto rooms = Make<PlayerChatRoomsData>();
    rooms->FactionChatRoomName = "dominion";
    m_services->EntityManager()->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
    m_services->EntityManager()->Update();
    // Taken when the player's data is in and before the provider is made, so that the provider's
    // own holdings are what ExpectLetGo is left to look at.
    const auto holdings = ScreenHoldings::Take(*m_services->EntityManager(), *m_shared);

    auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    // Together with the checks on the rooms' listeners and the pending request, this makes sure
    // there is something to let go of. Without them the test would also pass for a provider that
    // had not begun to listen.
    ASSERT_TRUE(m_chat->Service.Lock());
    ASSERT_FALSE(m_chat->Listeners.empty());
    provider->Initiate1on1Chat(EntityId("ann"));
    ASSERT_TRUE(m_chat->Pending1on1);
    provider->Dispose();
    // Gives up the test's own reference, so the weak references below can be locked only if
    // something else still holds the provider or its rooms.
    provider = nullptr;

    EXPECT_FALSE(m_chat->Service.Lock()) << "the screen no longer listens to the chat";
    for (const auto& [channel, listener] : m_chat->Listeners) EXPECT_FALSE(listener.Lock()) << channel;
    holdings.ExpectLetGo(*m_services->EntityManager(), *m_shared);

    // The refusal arrives after the screen closed: nothing shows, and a line told to a room reaches no one.
    auto muted = Make<Create1on1ChatResultData>();
    muted->Create1on1ChatResultStatus = Create1on1ChatResultData::Create1on1ChatResultStatusEnum::MutedByPlayer;
    // The callback runs after its screen is gone, so it must not reach for the provider that made
    // it.
    std::exchange(m_chat->Pending1on1, nullptr)(muted);
    m_chat->Say("world", "bob", "late", Noon(1));
    EXPECT_EQ(m_popups->Open.Count(), 0);
}

/// Keeps every refresh of the friends' lists unanswered, and one friend, one invitation and one blocked player to
/// answer with.
class HeldFriends final : public IFriendService {
public:
    HeldFriends() = default;
    explicit HeldFriends(FriendList friends) : m_some(std::move(friends)) {}

    void Connect() override { ++Connects; }
    bool IsConnected() const override { return Connected; }
    void Disconnect() override {}
    // Held strongly, unlike the listeners of StagedChat, so a screen that does not unregister
    // stays alive and in this list.
    void RegisterFriendServiceListener(const Ref<IFriendServiceListener>& l) override { Listeners.push_back(l); }
    void UnregisterFriendServiceListener(const Ref<IFriendServiceListener>& l) override { std::erase(Listeners, l); }
    // Answers success at once. A decline is logged but gets no answer, and an accept logs nothing
    // and keeps its refusal callback for the test.
    void DeleteFriend(const String& persona, Action done, ErrorCallback) override {
        Log.push_back("delete " + persona);
        if (done) done();
    }
    void SendInvitation(const String&, Action, ErrorCallback) override {}
    void CancelOutboundInvitation(const String&, Action, ErrorCallback) override {}
    void AcceptInvitation(const String&, Action, ErrorCallback refused) override {
        Refusals.push_back(std::move(refused));
    }
    void DeclineInvitation(const String& persona, Action, ErrorCallback) override {
        Log.push_back("decline " + persona);
    }
    void BlockUser(const String&, Action, ErrorCallback) override {}
    void UnblockUser(const String&, Action, ErrorCallback) override {}
    // The refreshes of friends, invitations and blocked players share one list in the order they
    // are asked for, so its size tells how many were asked. A refresh of the outgoing invitations
    // is not kept and does not count.
    void RefreshFriends(Action done, ErrorCallback) override { Held.push_back(std::move(done)); }
    void RefreshInvites(Action done, ErrorCallback) override { Held.push_back(std::move(done)); }
    void RefreshOutgoingInvites(Action, ErrorCallback) override {}
    void RefreshBlockedPlayers(Action done, ErrorCallback) override { Held.push_back(std::move(done)); }
    // The four getters return the same list, so Set changes friends, invitations and blocked
    // players together. A screen shows the change once it has read a list again, which lets a test
    // see which of them it read.
    const FriendList& GetFriends() const override { return m_some; }
    const FriendList& GetFriendInvites() const override { return m_some; }
    const FriendList& GetOutgoingFriendInvites() const override { return m_some; }
    const FriendList& GetBlockedList() const override { return m_some; }
    // By player id the answer follows OnlyListed; by persona it is yes for everyone.
    bool IsFriend(const EntityId& player) const override {
        return !OnlyListed ||
               std::ranges::any_of(m_some, [&](const Ref<Friend>& each) { return each->PlayerId == player; });
    }
    bool IsFriend(const String&) const override { return true; }
    bool IsPendingOutgoingInvite(const EntityId&) const override { return false; }
    bool IsPendingOutgoingInvite(const String&) const override { return false; }
    bool IsPendingIncomingInvite(const EntityId&) const override { return false; }
    bool IsPendingIncomingInvite(const String&) const override { return false; }

    /// Only the players listed are friends; otherwise everyone is.
    bool OnlyListed = false;
    bool Connected = true;
    // Connect just counts and leaves Connected alone, so a service that is down stays down until
    // the test raises the flag.
    int Connects = 0;
    std::vector<Ref<IFriendServiceListener>> Listeners;
    std::vector<Action> Held;
    std::vector<ErrorCallback> Refusals;
    std::vector<String> Log;
    // Tells no listener; the test reports the change itself, through the provider or through the
    // kept listeners.
    void Set(FriendList friends) { m_some = std::move(friends); }

private:
    FriendList m_some{Make<Friend>("p-ann", "ann", EntityId("ann"))};
};

TEST_F(Chat, TheFriendsScreenClosedWithItsRefreshesOutstandingLetsGoAndTakesTheLateAnswersSafely) {
    const auto friends = Make<HeldFriends>();
    m_services->Register<IFriendService>(friends);
    const auto holdings = ScreenHoldings::Take(*m_services->EntityManager(), *m_shared);

    auto provider = Make<FriendsDataProvider>();
    provider->Initialize(*m_services);
    ASSERT_EQ(friends->Listeners.size(), 1u);
    ASSERT_EQ(friends->Held.size(), 3u) << "friends, blocked players and invitations are asked for";
    // Taken before the provider is disposed, so that its rows can still be counted afterwards.
    const auto list = provider->TryGetModel<NamedModelCollection>(String("Friends"))
                          ->TryGetModel<ListModelCollection>(String("FriendsList"));
    ASSERT_TRUE(list);
    provider->Dispose();
    provider = nullptr;

    EXPECT_TRUE(friends->Listeners.empty()) << "the screen no longer listens to the friends service";
    // Emptying the list first keeps the loop apart from a refresh that one of the answers might
    // ask for.
    for (const auto& answer : std::exchange(friends->Held, {})) answer();
    EXPECT_EQ(list->Count(), 0) << "a late answer builds no rows for a closed screen";
    holdings.ExpectLetGo(*m_services->EntityManager(), *m_shared);
    EXPECT_EQ(m_popups->Open.Count(), 0);
}

// The friends screen connects a friends service that is down as it opens, and again each time the game's socket is
// authenticated while the service is still down.
TEST_F(Chat, TheFriendsScreenConnectsItsServiceWhenTheGameSocketIsAuthenticatedWhileTheServiceIsDown) {
    const auto friends = Make<HeldFriends>();
    friends->Connected = false;
    m_services->Register<IFriendService>(friends);
    const auto socket = Make<SocketStandIn>();
    m_services->Register<IWebsocketService>(socket);
    const auto provider = Make<FriendsDataProvider>();
    provider->Initialize(*m_services);
    EXPECT_EQ(friends->Connects, 1);
    socket->OnAuthenticated.Raise();
    EXPECT_EQ(friends->Connects, 2);
    friends->Connected = true;
    socket->OnAuthenticated.Raise();
    EXPECT_EQ(friends->Connects, 2) << "a connected service is left as it is";
    provider->Dispose();
}

TEST_F(Chat, TheFriendsScreenCountsEveryInvitationUpTo99PlusListsTheResolvedOnesAndARefusedAcceptIsOfferedAgain) {
    AddTexts(*m_services, {{"txt_err_friends_title", "Friends"}});
    const auto friends = Make<HeldFriends>();
    m_services->Register<IFriendService>(friends);
    const auto provider = Make<FriendsDataProvider>();
    provider->Initialize(*m_services);
    const auto root = provider->TryGetModel<NamedModelCollection>(String("Friends"));
    const auto text = [&](const char* key) { return Text(*root, key); };
    const auto invites = root->TryGetModel<ListModelCollection>(String("FriendsInvites"));
    const auto blocked = root->TryGetModel<ListModelCollection>(String("FriendsBlocked"));

    // The first record's player is not known yet: it is no row, yet it counts.
    const struct {
        int records;
        const char* count;
    } counts[] = {{0, "0"}, {1, "1"}, {98, "98"}, {99, "99+"}, {150, "99+"}};
    // For these two counts 98 is the last that is written out, and 99 already reads "99+". With 98
    // records there are 97 rows, because the one with the empty id has none.
    for (const auto& each : counts) {
        IFriendService::FriendList records;
        for (int i = 0; i < each.records; ++i)
            records.push_back(Make<Friend>(Format("p-{0}", i), "Ann", i == 0 ? EntityId::Empty : EntityId("ann")));
        friends->Set(records);
        // The report that the connection is up makes the screen ask for its lists again, and the
        // loop below gives the answers.
        provider->OnConnectionChanged(true);
        for (const auto& answer : std::exchange(friends->Held, {})) answer();
        EXPECT_EQ(text("FriendsInvitesCount"), each.count) << each.records;
        EXPECT_EQ(text("FriendsBlockedCount"), each.count) << each.records;
        EXPECT_EQ(invites->Count(), std::max(each.records - 1, 0)) << each.records;
        EXPECT_EQ(blocked->Count(), std::max(each.records - 1, 0)) << each.records;
    }
    // A declined invitation asks for the invitations again; a removed friend, for the friends and the blocked.
    friends->Set({});
    // Just the invitations are read again, so the blocked count keeps the "99+" of the 150 records
    // although the service now has none. The removed friend further down has the blocked players
    // read as well.
    provider->OnFriendInviteDeclined();
    for (const auto& answer : std::exchange(friends->Held, {})) answer();
    EXPECT_EQ(text("FriendsInvitesCount"), "0");
    EXPECT_EQ(text("FriendsBlockedCount"), "99+");
    provider->OnFriendDeleted();
    for (const auto& answer : std::exchange(friends->Held, {})) answer();
    EXPECT_EQ(text("FriendsBlockedCount"), "0");

    // An accept that the service refuses says why in the friends' box and offers both buttons again.
    friends->Set({Make<Friend>("p-ann", "Ann", EntityId("ann"))});
    // Reported as a change the service already has, so the row is there at once and no held
    // refresh needs an answer.
    provider->OnFriendsInvitesUpdated();
    const auto row = invites->GetIndexedModels().at(0);
    const auto context = [&](const char* action) { return row->TryGetOwnActionContext(action)->Context(); };
    EXPECT_TRUE(RaiseAction(row, "FriendsAcceptInvite"));
    // While the accept is under way the other button spins too, so the two answers to one
    // invitation do not cross.
    EXPECT_EQ(context("FriendsDeclineInvite"), ActionContextValue::Spinning);
    ASSERT_EQ(friends->Refusals.size(), 1u);
    auto refusal = Make<FriendsError>(nullptr);
    refusal->Description = "The invitation has expired";
    friends->Refusals.front()(refusal);
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Title.Text, "Friends");
    EXPECT_EQ(m_popups->Front().Message.Text, "The invitation has expired");
    EXPECT_FALSE(m_popups->Front().Message.Localize) << "the service's text is already the player's language";
    EXPECT_EQ(context("FriendsAcceptInvite"), ActionContextValue::Valid);
    EXPECT_EQ(context("FriendsDeclineInvite"), ActionContextValue::Valid);
    provider->Dispose();
}

// An accepted invitation makes a friend of an invitation: both lists are asked for again, friends first.
TEST_F(Chat, AnAcceptedInvitationRefreshesTheFriendsAndTheInvitations) {
    const auto friends = Make<HeldFriends>();
    m_services->Register<IFriendService>(friends);
    const auto provider = Make<FriendsDataProvider>();
    provider->Initialize(*m_services);
    const auto root = provider->TryGetModel<NamedModelCollection>(String("Friends"));
    const auto invites = root->TryGetModel<ListModelCollection>(String("FriendsInvites"));
    const auto list = root->TryGetModel<ListModelCollection>(String("FriendsList"));
    // Drops the requests made by Initialize, so the three counted below come from the accepted
    // invitation.
    friends->Held.clear();
    friends->Set({Make<Friend>("p-ann", "Ann", EntityId("ann")), Make<Friend>("p-bob", "Bob", EntityId("bob"))});
    ASSERT_EQ(friends->Listeners.size(), 1u);
    friends->Listeners.front()->OnFriendInviteAccepted();
    ASSERT_EQ(friends->Held.size(), 3u) << "friends, blocked players and invitations";
    for (const auto& answer : std::exchange(friends->Held, {})) answer();
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(invites->Count(), 2);

    // A new invitation asks for the invitations alone again.
    friends->Set({Make<Friend>("p-cy", "Cy", EntityId("cy"))});
    friends->Listeners.front()->OnFriendInviteReceived();
    ASSERT_EQ(friends->Held.size(), 1u) << "the invitations";
    for (const auto& answer : std::exchange(friends->Held, {})) answer();
    EXPECT_EQ(invites->Count(), 1);
    EXPECT_EQ(list->Count(), 2) << "the friends as they were";
    provider->Dispose();
}

// A friend's row starts a one-on-one chat with its player through the chat screen, and does nothing without one.
TEST_F(ChatScreen, AFriendsRowStartsAOneOnOneChatWithItsPlayer) {
    m_services->Register<IFriendService>(Make<HeldFriends>());
    // Made on its own from a friend and the service context; it reaches the chat screen through
    // the registered data providers.
    const auto row = Make<SocialFriendModel>("row", Make<Friend>("p-ann", "Ann", EntityId("ann")), *m_services);
    row->InitiateChat();
    EXPECT_THAT(m_chat->Log, testing::Contains("1on1 ann"));
    // Clears the first request, so that a second one would go out and be logged if the provider
    // could still be reached.
    m_chat->Pending1on1 = nullptr;
    m_chat->Log.clear();
    m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(m_provider);
    row->InitiateChat();
    EXPECT_THAT(m_chat->Log, testing::Not(testing::Contains("1on1 ann")));
    // Put back because the fixture's destructor takes it out again.
    m_services->GetProvider<IUIDataProvidingService>()->AddDataProvider(m_provider);
}

TEST_F(ChatScreen, WhileTheChatsMenuStateLastsTheChatIsOpenAndPreviewsNoLines) {
    // The menu state is created as a component and gets no context handed to it, so the services
    // are offered through the global instance. This is undone at the end, once the state is
    // destroyed, so that it does not carry over into the next test.
    IServiceContext::Instance() = m_services;
    const auto state = Engine::SceneObject::Create("Chat");
    const auto open = state->AddComponent<ChatExpandedNavState>();
    const auto& lines = m_provider->Preview()->MessageList();

    open->OnStateEnter();
    EXPECT_TRUE(m_provider->IsChatExpanded());
    EXPECT_FALSE(m_provider->Preview()->IsPreviewEnabled());
    // Said in the faction's room, which the preview follows, so that the empty queue is due to the
    // open chat and not to the line being in another room.
    m_chat->Say("world", "bob", "while open", Noon(1));
    EXPECT_EQ(lines->QueuedModelCount(), 0);

    open->OnStateStartUnloading();
    EXPECT_FALSE(m_provider->IsChatExpanded());
    EXPECT_TRUE(m_provider->Preview()->IsPreviewEnabled());
    m_chat->Say("world", "bob", "while closed", Noon(2));
    EXPECT_EQ(lines->QueuedModelCount(), 1);
    Engine::DestroyNow(state);
    IServiceContext::Instance() = nullptr;
}

// The chat's own toggle of "Expanded" opens and shuts it as its menu state does: the preview stops while it is open.
TEST_F(ChatScreen, TogglingTheChatOpenStopsItsPreviewAndTogglingItShutStartsItAgain) {
    // The result tells that the action was handled, not whether the chat is open; that is read
    // from the provider.
    const auto toggle = [&] {
        return m_provider->HandleDataAction(*UIDataKey::CreateDataKey("Chat.Expanded"), "Toggle");
    };
    ASSERT_TRUE(m_provider->Preview()->IsPreviewEnabled());
    EXPECT_TRUE(toggle());
    EXPECT_TRUE(m_provider->IsChatExpanded());
    EXPECT_FALSE(m_provider->Preview()->IsPreviewEnabled());
    EXPECT_TRUE(toggle());
    EXPECT_FALSE(m_provider->IsChatExpanded());
    EXPECT_TRUE(m_provider->Preview()->IsPreviewEnabled());
}

// The number of pages counts the conversations and friends only: none of either makes no page at all. The unread
// count of the listed rooms stops at 99 and a plus.
TEST_F(Chat, AListOfNoConversationsAndNoFriendsHasNoPageAndTheUnreadCountStopsAt99Plus) {
    // An empty list has to be given, as HeldFriends has one friend by default and that friend
    // would make a page.
    m_services->Register<IFriendService>(Make<HeldFriends>(IFriendService::FriendList{}));
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    summary->Contents->AllianceId = "al-7";
    auto rooms = Make<PlayerChatRoomsData>();
    rooms->FactionChatRoomName = "dominion";
    const auto entities = m_services->EntityManager();
    entities->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
    entities->Update();
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    provider->OnFriendsListUpdated();
    const auto value = [&](const char* key) { return provider->Chat()->TryGetModel<PrimitiveModel>(String(key)); };
    // With no page at all the list counts as being on its first and on its last page at once.
    EXPECT_EQ(value("PagingMax")->AsInt(), 0);
    EXPECT_TRUE(value("ChatRoomListIsFirstPage")->AsBool());
    EXPECT_TRUE(value("ChatRoomListIsLastPage")->AsBool());

    // The alliance's room, opened once and left, gathers unread lines.
    auto allianceRooms = Make<AllianceChatRoomsData>();
    allianceRooms->ChatRooms = Make<AllianceChatRoomIdsData>();
    allianceRooms->ChatRooms->AllianceChatRoomId = "ch-alliance";
    // The alliance's rooms come after Initialize, and the change of the entity is enough for the
    // room to get its channel.
    entities->UpdateEntityData(EntityId("al-7"), {}, {allianceRooms});
    entities->Update();
    ASSERT_EQ(provider->AllianceRoom()->ChannelId(), "ch-alliance");
    m_chat->Say("ch-alliance", "bob", "read", Noon(1));
    // Opening the room and going back to the faction's starts the count; the line said before that
    // is not part of it.
    provider->SelectRoom(provider->AllianceRoom());
    provider->SelectRoom(provider->FactionRoom());
    int said = 0;
    // The numbers add up over the rounds: 99 lines, then 100, then 105. The counter said is
    // carried along, so the times keep rising and the lines stay in order.
    for (const auto& [lines, shown] : {std::pair{99, "99"}, {1, "99+"}, {5, "99+"}}) {
        for (int line = 0; line < lines; ++line) m_chat->Say("ch-alliance", "bob", "hello", Noon(2) + ++said);
        EXPECT_EQ(value("UnreadMessagesCount")->AsString(), shown) << said << " lines";
    }
    provider->Dispose();
}

// The room list's page buttons: the last page, then back one page at a time; nothing goes before the first.
TEST_F(Chat, TheRoomListGoesToItsLastPageAndBackOnePageAtATime) {
    IFriendService::FriendList records;
    // At 30 rows a page, 61 friends make three pages, with one friend on the third. The faction's
    // room is not counted.
    for (int i = 0; i < 61; ++i)
        records.push_back(Make<Friend>(Format("p-{0}", i), Format("Pilot{0}", i), EntityId(Format("pilot{0}", i))));
    const auto friends = Make<HeldFriends>(records);
    m_services->Register<IFriendService>(friends);
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    const auto entities = m_services->EntityManager();
    entities->UpdateEntityData(EntityId("me"), {}, {summary});
    entities->Update();
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    provider->OnFriendsListUpdated();
    const auto actions = m_services->GetProvider<IUIActionRegistry>();
    const auto value = [&](const char* key) { return provider->Chat()->TryGetModel<PrimitiveModel>(String(key)); };
    ASSERT_EQ(value("PagingMax")->AsInt(), 3);
    const struct {
        const char* Action;
        int Page;
        bool First, Last;
    } steps[] = {{"ChatRoomListLastPage", 3, false, true},  {"ChatRoomListPrevPage", 2, false, false},
                 {"ChatRoomListPrevPage", 1, true, false},  {"ChatRoomListPrevPage", 1, true, false},
                 {"ChatRoomListNextPage", 2, false, false}, {"ChatRoomListFirstPage", 1, true, false}};
    // The steps follow on from one another: from page 3 back to 2 and to 1, where a further step
    // back stays on 1, then forward to 2 and straight to the first.
    for (const auto& step : steps) {
        actions->TriggerAction(step.Action);
        EXPECT_EQ(value("Paging")->AsInt(), step.Page) << step.Action;
        EXPECT_EQ(value("ChatRoomListIsFirstPage")->AsBool(), step.First) << step.Action;
        EXPECT_EQ(value("ChatRoomListIsLastPage")->AsBool(), step.Last) << step.Action;
    }

    // An accepted invitation or a removed friend lays the rooms out again; a declined invitation changes no friend.
    friends->Set({records.front()});
    provider->OnFriendInviteDeclined();
    EXPECT_EQ(value("PagingMax")->AsInt(), 3);
    provider->OnFriendInviteAccepted();
    EXPECT_EQ(value("PagingMax")->AsInt(), 1);
    friends->Set(records);
    provider->OnFriendDeleted();
    EXPECT_EQ(value("PagingMax")->AsInt(), 3);
    provider->Dispose();
}

// A friend who has a one-on-one room with the player is listed once, as the room, which is marked as a friend's; once
// the friendship ends the room stays and loses the mark.
TEST_F(Chat, AFriendWithARoomIsListedOnceAsTheRoomMarkedAsAFriends) {
    m_services->Register<IRemotePlayerInfoService>(Make<NamesAtOnce>());
    const auto ann = Make<Friend>("p-ann", "Ann", EntityId("ann"));
    const auto friends =
        Make<HeldFriends>(IFriendService::FriendList{ann, Make<Friend>("p-bob", "Bob", EntityId("bob"))});
    // Needed for the friendship to end: otherwise IsFriend says yes to everyone, and the room
    // would keep its mark.
    friends->OnlyListed = true;
    m_services->Register<IFriendService>(friends);
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    auto rooms = Make<PlayerChatRoomsData>();
    rooms->FactionChatRoomName = "dominion";
    auto talk = Make<CustomChatRoomInfoData>();
    talk->RoomId = "room-3";
    talk->ChannelId = "ch-3";
    talk->MembersList = {RuntimeEntityRef(EntityId("me")), RuntimeEntityRef(EntityId("bob"))};
    rooms->CustomChatRoomList.push_back(talk);
    const auto entities = m_services->EntityManager();
    entities->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
    entities->Update();
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    provider->FetchAndUpdateChatRooms(true, true);
    const auto room = provider->CustomRooms().GetOrDefault("room-3");
    ASSERT_TRUE(room);
    const auto listed = [&] {
        std::vector<String> rows;
        for (const auto& row :
             provider->Chat()->TryGetModel<ListModelCollection>(String("RoomList"))->GetIndexedModels()) {
            // Rooms are listed as proxies and friends as rows of their own. Proxies for other
            // rooms, such as the faction's, are left out of the result, so the comparisons speak
            // of room-3 and the friends alone.
            if (const auto proxy = row.As<ProxyModel>()) {
                if (proxy->ReferencedModel() == Ref<ModelBase>(room)) rows.push_back("room-3");
            } else if (row.As<SocialFriendModel>()) {
                rows.push_back(row->Name());
            }
        }
        return rows;
    };
    EXPECT_THAT(listed(), testing::ElementsAre("room-3", "Ann")) << "Bob is the room";
    EXPECT_TRUE(room->TryGetModel<BoolModel>("IsFriendChat")->AsBool());

    // Bob is gone from the friends, and the list looks the same as before: he had no row of his
    // own to lose, and his room stays.
    friends->Set({ann});
    provider->OnFriendDeleted();
    EXPECT_THAT(listed(), testing::ElementsAre("room-3", "Ann"));
    EXPECT_FALSE(room->TryGetModel<BoolModel>("IsFriendChat")->AsBool());

    // A friend whose name sorts onto the second page is still the room on the first, and no row of the second.
    IFriendService::FriendList many{ann, Make<Friend>("p-bob", "Zoe", EntityId("bob"))};
    for (int i = 0; i < 35; ++i)
        many.push_back(Make<Friend>(Format("p-{0}", i), Format("Pilot{0}", i), EntityId(Format("pilot{0}", i))));
    friends->Set(many);
    provider->OnFriendInviteAccepted();
    EXPECT_EQ(listed().front(), "room-3");
    m_services->GetProvider<IUIActionRegistry>()->TriggerAction("ChatRoomListNextPage");
    ASSERT_EQ(provider->Chat()->TryGetModel<PrimitiveModel>(String("Paging"))->AsInt(), 2);
    const auto second = listed();
    // The room takes the place of one friend, so 37 friends and one room make 37 rows and not 38,
    // which leaves seven after the first thirty.
    EXPECT_EQ(second.size(), 7u) << "37 friends, one of them the room, and the room: 30 rows and 7";
    EXPECT_THAT(second, testing::Not(testing::Contains("Zoe")));
    provider->Dispose();
}

/// Answers a player's summary with the name the test last gave that player.
class NamedPlayers final : public IRemotePlayerInfoService {
public:
    // Counts the request and answers before it returns. A player without an entry in Names gets an
    // empty name, not an error.
    void RequestSummary(const String& id, SummaryCallback callback) override {
        ++Requests;
        auto summary = Make<PlayerSummaryContentsData>();
        summary->DisplayName = Names.GetOrDefault(id);
        callback(id, summary);
    }
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String&, Delegate<void(const String&)>) override {}

    Map<String, String> Names;
    int Requests = 0;
};

/// The SDK facade whose identity status the test sets.
class HeldIdentityStatus final : public EditorTesselWrapper {
public:
    // Keeps a copy of the callback for the test to call, and still registers it with the base
    // class, so the caller gets its listener object as usual.
    Ref<StatusUpdateListener> AddStatusUpdateListener(const Keymark::StatusUpdateCallback& callback) override {
        Changed = callback;
        return EditorTesselWrapper::AddStatusUpdateListener(callback);
    }
    Keymark::StatusUpdateCallback Changed;
};

// A player whose details change is asked for again when they wrote in one of the rooms, and their line shows the new
// name; a player who wrote nowhere is not asked for. While the identity is being signed in again the chat says it is
// connecting; an identity gone offline does not.
TEST_F(Chat, AChangedSenderIsAskedForAgainAndTheIdentityStatusSaysWhetherTheChatIsConnecting) {
    const auto names = m_services->Register<IRemotePlayerInfoService>(Make<NamedPlayers>());
    const auto identity = Make<HeldIdentityStatus>();
    // Set before the provider is initialised, so that the provider adds its status listener to
    // this wrapper and Changed is filled.
    m_auth->Wrapper = identity;
    const auto entities = m_services->EntityManager();
    const auto changes = Make<PlayerChangeProcessor>(*m_services);
    changes->Initialize();
    // In place before the first PlayerDetailsChangeData is pushed, and taken out again at the end
    // of the test.
    entities->AddProcessor(changes);
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    auto rooms = Make<PlayerChatRoomsData>();
    rooms->FactionChatRoomName = "dominion";
    entities->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
    entities->Update();
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    ASSERT_EQ(provider->FactionRoom()->ChannelId(), "world");
    m_chat->Say("world", "bob", "hello", Noon(1));
    Ref<ChatMessageModel> line;
    // Passes over the day header and ends with the last message row; here there is one.
    for (const auto& row : provider->FactionRoom()->MessageList()->GetIndexedModels())
        if (const auto each = row.As<ChatMessageModel>()) line = each;
    ASSERT_TRUE(line);
    const auto sender = [&] {
        // Looked up anew on each call, so a change of the model behind the proxy is seen as well
        // as a change of its name.
        const auto player = line->TryGetModel<ProxyModel>(String("Player"))->TryCastReferencedModel<PlayerModel>();
        return player ? player->DisplayName() : String("no player");
    };
    // The name is set after the line was said, so the look-up that finds "Bob" is made when the
    // line's player is first read. The requests are counted after that, so this one is not
    // mistaken for a refresh.
    names->Names.Set("bob", "Bob");
    ASSERT_EQ(sender(), "Bob");
    const int before = names->Requests;
    names->Names.Set("bob", "Bob the Bold");
    names->Names.Set("cy", "Cy");
    // Cy has a name that could be found but no line in a room, so a change of these details must
    // cause no request.
    entities->UpdateEntityData(EntityId("cy"), {}, {Make<PlayerDetailsChangeData>()});
    entities->Update();
    EXPECT_EQ(names->Requests, before) << "cy wrote in no room";
    entities->UpdateEntityData(EntityId("bob"), {}, {Make<PlayerDetailsChangeData>()});
    entities->Update();
    EXPECT_EQ(names->Requests, before + 1);
    EXPECT_EQ(sender(), "Bob the Bold");

    using Status = TesselBridge_KeymarkService::StatusInfo::Status;
    ASSERT_TRUE(identity->Changed);
    const auto connecting = [&] { return provider->Chat()->TryGetModel<BoolModel>(String("IsConnecting"))->AsBool(); };
    // Calls what the provider registered, as the SDK would on a change of status.
    identity->Changed({.status = Status::AUTHENTICATING});
    EXPECT_TRUE(connecting());
    identity->Changed({.status = Status::OFFLINE});
    EXPECT_FALSE(connecting());
    provider->Dispose();
    entities->RemoveProcessor(changes);
}

// A friend's row in the room list: one in another galaxy cannot be written to and says where the friend plays;
// declining an invitation and removing a friend each ask first, and only a yes goes to the friends service; accepting
// asks nothing.
// A changed player who is in one of the player's conversations is asked for again; one in none of the rooms is not.
TEST_F(Chat, AChangedPlayerOfAConversationIsAskedForAgain) {
    const auto names = m_services->Register<IRemotePlayerInfoService>(Make<NamedPlayers>());
    names->Names.Set("ann", "Ann");
    const auto entities = m_services->EntityManager();
    const auto changes = Make<PlayerChangeProcessor>(*m_services);
    changes->Initialize();
    entities->AddProcessor(changes);
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    auto rooms = Make<PlayerChatRoomsData>();
    rooms->FactionChatRoomName = "dominion";
    auto talk = Make<CustomChatRoomInfoData>();
    talk->RoomId = "room-ann";
    talk->ChannelId = "ch-ann";
    talk->MembersList = {RuntimeEntityRef(EntityId("me")), RuntimeEntityRef(EntityId("ann"))};
    rooms->CustomChatRoomList.push_back(talk);
    // The conversation is there before Initialize, so the provider has the room without the test
    // asking for a refresh.
    entities->UpdateEntityData(EntityId("me"), {}, {summary, rooms});
    entities->Update();
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    ASSERT_TRUE(provider->CustomRooms().Contains("room-ann"));

    const int before = names->Requests;
    entities->UpdateEntityData(EntityId("cy"), {}, {Make<PlayerDetailsChangeData>()});
    entities->Update();
    EXPECT_EQ(names->Requests, before) << "cy is in no room";
    names->Names.Set("ann", "Ann the Second");
    entities->UpdateEntityData(EntityId("ann"), {}, {Make<PlayerDetailsChangeData>()});
    entities->Update();
    EXPECT_EQ(names->Requests, before + 1);
    // A new proxy for the same id leads to the shared player model, so it shows the name that the
    // repeated request brought.
    const auto proxy = m_shared->GetPlayerModelProxy("Player", EntityId("ann"));
    EXPECT_EQ(proxy->TryCastReferencedModel<PlayerModel>()->DisplayName(), "Ann the Second");
    proxy->Dispose();
    provider->Dispose();
    entities->RemoveProcessor(changes);
}

// Selecting a friend's row in the player's own galaxy starts a conversation with that friend.
TEST_F(Chat, SelectingAFriendsRowInThePlayersGalaxyStartsAConversation) {
    auto session = Make<SessionData>();
    // The friend's record below names the same galaxy, and that is what lets the row start a chat
    // instead of showing a popup.
    session->GalaxyId = "galaxy-9";
    m_auth->SetCurrentSession(session);
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    m_services->EntityManager()->UpdateEntityData(EntityId("me"), {}, {summary});
    m_services->EntityManager()->Update();
    m_services->Register<IFriendService>(
        Make<HeldFriends>(IFriendService::FriendList{Make<Friend>("p-ann", "Ann", EntityId("ann"), "galaxy-9")}));
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    // A chat started from a friend's row goes through the registered data provider, so this one
    // has to be there.
    m_services->GetProvider<IUIDataProvidingService>()->AddDataProvider(provider);
    provider->OnFriendsListUpdated();

    // Row 0 is the faction's room, so the friend is row 1.
    EXPECT_TRUE(provider->HandleDataAction(*UIDataKey::CreateDataKey("Chat.RoomList[1]"), "SelectRoom", {}));
    EXPECT_THAT(m_chat->Log, testing::Contains("1on1 ann"));
    EXPECT_EQ(m_popups->Open.Count(), 0);
    m_chat->Pending1on1 = nullptr;
    m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(provider);
    provider->Dispose();
}

/// Keeps each look-up of a persona id, to be answered by the test.
class HeldPersonas final : public IRemotePlayerInfoService {
public:
    void RequestSummary(const String&, SummaryCallback) override {}
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String& id, Delegate<void(const String&)> callback) override {
        // The answer copies the id and the callback, so it can be given after the screen that
        // asked has been disposed.
        Held.push_back([id, callback] { callback("p-" + id); });
    }

    std::vector<std::function<void()>> Held;
};

// Removing a friend asks once the friend's persona id has come; when it comes after the chat closed, nothing asks.
TEST_F(Chat, ARemovalWhosePersonaIdComesAfterTheChatClosedAsksNothing) {
    m_services->Register<IFriendService>(
        Make<HeldFriends>(IFriendService::FriendList{Make<Friend>("p-ann", "Ann", EntityId("ann"))}));
    const auto personas = m_services->Register<IRemotePlayerInfoService>(Make<HeldPersonas>());
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    m_services->EntityManager()->UpdateEntityData(EntityId("me"), {}, {summary});
    m_services->EntityManager()->Update();
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    provider->OnFriendsListUpdated();
    const auto remove = [&] {
        // The path goes on from the row to its player, where the removal belongs, while a decline
        // is an action of the row itself.
        return provider->HandleDataAction(*UIDataKey::CreateDataKey("Chat.RoomList[1].Player"), "DeleteFriend", {});
    };
    ASSERT_TRUE(remove());
    EXPECT_EQ(m_popups->Open.Count(), 0) << "not before the persona id";
    // The question comes with this answer, since the persona id is what the friends service
    // deletes a friend by.
    std::exchange(personas->Held, {}).at(0)();
    EXPECT_EQ(m_popups->Open.Count(), 1);
    m_popups->Reset();

    ASSERT_TRUE(remove());
    // Disposed with the look-up still open. The test keeps its reference, so the object itself is
    // alive, and it has to be the disposal that stops the question.
    provider->Dispose();
    std::exchange(personas->Held, {}).at(0)();
    EXPECT_EQ(m_popups->Open.Count(), 0);
}

TEST_F(Chat, AFriendElsewhereSaysWhereAndDecliningOrRemovingAFriendAsksFirst) {
    AddTexts(*m_services, {{"txt_ui_friend_not_in_same_galaxy_message", "elsewhere: {0}"},
                           {"txt_ui_btn_friends_decline_invite", "decline {0}?"},
                           {"txt_ui_friends_confirm_remove", "remove {0}?"}});
    // No session with a galaxy is set in this test, so galaxy-9 counts as a galaxy other than the
    // player's.
    const auto friends =
        Make<HeldFriends>(IFriendService::FriendList{Make<Friend>("p-ann", "Ann", EntityId("ann"), "galaxy-9")});
    m_services->Register<IFriendService>(friends);
    m_services->Register<IRemotePlayerInfoService>(Make<NamesAtOnce>());
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    // One summary serves both players, so the player and the friend bear the same name.
    summary->Contents->DisplayName = "Ann";
    m_services->EntityManager()->UpdateEntityData(EntityId("me"), {}, {summary});
    m_services->EntityManager()->UpdateEntityData(EntityId("ann"), {}, {summary});
    m_services->EntityManager()->Update();
    const auto provider = Make<ChatDataProvider>();
    provider->Initialize(*m_services);
    provider->OnFriendsListUpdated();
    const auto rows = provider->Chat()->TryGetModel<ListModelCollection>(String("RoomList"));
    ASSERT_EQ(rows->Count(), 2) << "the faction's room, then the friend's row";
    const auto act = [&](const char* key, const char* action) {
        return provider->HandleDataAction(*UIDataKey::CreateDataKey(key), action, {});
    };

    EXPECT_TRUE(act("Chat.RoomList[1]", "SelectRoom"));
    ASSERT_EQ(m_popups->Open.Count(), 1);
    EXPECT_EQ(m_popups->Front().Message.Text, "elsewhere: galaxy-9");
    EXPECT_FALSE(m_chat->Pending1on1) << "no chat is started";
    // Clears the popup, so that the counts in the loop start from none.
    m_popups->Reset();

    const struct {
        const char* key;
        const char* action;
        const char* question;
        const char* sent;
    } asks[] = {{"Chat.RoomList[1]", "FriendsDeclineInvite", "decline Ann?", "decline p-ann"},
                {"Chat.RoomList[1].Player", "DeleteFriend", "remove Ann?", "delete p-ann"}};
    // Each question is asked twice: button 1 is the no and must send nothing, button 0 is the yes
    // and sends a single entry. That entry carries the persona p-ann, not the player id.
    for (const auto& each : asks) {
        EXPECT_TRUE(act(each.key, each.action)) << each.action;
        ASSERT_EQ(m_popups->Open.Count(), 1) << each.action;
        EXPECT_EQ(m_popups->Front().Message.Text, each.question);
        EXPECT_TRUE(friends->Log.empty()) << "nothing is sent before the answer";
        m_popups->Press(1);
        EXPECT_TRUE(friends->Log.empty()) << "a no sends nothing";
        EXPECT_TRUE(act(each.key, each.action));
        m_popups->Press(0);
        EXPECT_THAT(friends->Log, ElementsAre(each.sent));
        // Emptied so that the next round can show again that nothing is sent before its answer.
        friends->Log.clear();
    }
    // An invitation is accepted without a question.
    EXPECT_TRUE(act("Chat.RoomList[1]", "FriendsAcceptInvite"));
    EXPECT_EQ(m_popups->Open.Count(), 0);
    // HeldFriends logs no accept, so the refusal callback it keeps is the sign that the call
    // arrived.
    EXPECT_EQ(friends->Refusals.size(), 1u) << "sent to the friends service";
    provider->Dispose();
}

}  // namespace
}  // namespace Brask
