#include "devserver/game_backend.h"

#include "components/definitions/constants.h"
#include "components/definitions/faction.h"
#include "components/messages/chat.h"
#include "components/messages/players.h"
#include "core/crypto.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "devserver/game/base_orders.h"
#include "devserver/game/commander_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/debug_orders.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/flagship_orders.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/governance_mails.h"
#include "devserver/game/governance_orders.h"
#include "devserver/game/id_lists.h"
#include "devserver/game/mail_orders.h"
#include "devserver/game/power_scores.h"
#include "devserver/game/project_orders.h"
#include "devserver/game/rally_orders.h"
#include "devserver/game/relocation_orders.h"
#include "devserver/game/research_orders.h"
#include "devserver/game/store_orders.h"
#include "devserver/game/task_orders.h"
#include "devserver/game/views.h"
#include "devserver/platform_backend.h"
#include "foundation/persistence/serializer.h"
#include "server_api/endpoints/asset_manifest_endpoint.h"
#include "server_api/endpoints/chat_endpoint.h"
#include "server_api/endpoints/client_data_location_endpoint.h"
#include "server_api/endpoints/client_logger_endpoint.h"
#include "server_api/endpoints/fleet_endpoint.h"
#include "server_api/endpoints/mtx_endpoint.h"
#include "server_api/endpoints/ping_endpoint.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/endpoints/player_mail_endpoint.h"
#include "server_api/endpoints/sector_endpoint.h"
#include "server_api/endpoints/space_node_endpoint.h"
#include "server_api/endpoints/universe_endpoint.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/wire/fb_writer.h"
#include "world_rules/wire/player_fb_builder.h"

namespace Brask::DevServer {
namespace {

/// The record of the preferences that the server keeps for `player`, which the client waits for as the game loads.
std::string StoredSettingsOf(const Player& player) {
    const Bytes stream = FBWriter::ToBytes(BuildMessage(64,
                                                        [&](auto& fbb) {
                                                            return PlayerFBBuilder::BuildStoredPlayerSettings(
                                                                fbb, String(player.Id), player.Settings);
                                                        }),
                                           MessageTypes::StoredPlayerSettings);
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

/// The most characters of the texts that a client sets for its player at sign-up besides the name, which the content's
/// name limitations bound: the client's secret, the avatar's name and the locale.
constexpr size_t MaxSecretLength = 256;
constexpr size_t MaxAvatarLength = 64;
constexpr size_t MaxLocaleLength = 16;
constexpr size_t MaxTransactionIdLength = 256;
/// The rows of the purchases that were granted, by player and transaction.
constexpr std::string_view PurchasePart = "purchase/";
/// The reports that the support desk keeps, the newest, and the most that one may hold.
constexpr size_t MaxPetitions = 1000;
constexpr size_t MaxPetitionBytes = 64 << 10;

constexpr const char* DefaultClientConfig = R"({
    "UserSessionHeartbeatIntervalSec": 900,
    "WebSocketHeartbeatIntervalSec": 30,
    "ViewServiceTimeoutSec": 30,
    "NetworkAvailabilityTimeoutSec": 15,
    "ClientConfigDownloadIntervalSec": 300,
    "FileTrackerDownloadMaxRetries": 3,
    "MinimumDownloadSpeed": 10000,
    "MinimumRequiredDiskSpaceBytes": 52428800,
    "MinimumRequiredDiskSpaceBufferBytes": 10485760,
    "NorlandSenderTimeoutSec": 30,
    "NorlandPersistentBufferSize": 100,
    "ClientLoggerSenderTimeoutSec": 30,
    "ClientLoggerPersistentBufferSize": 100,
    "ServerCommit": "devserver",
    "DeviceConfig": {"AssetTier": "", "QualitySetting": ""},
    "CustomURLs": {},
    "FeatureSwitches": {},
    "FeatureConfigInt": {},
    "FeatureConfigFloat": {},
    "FeatureConfigString": {}
})";

constexpr const char* NameStems[] = {"Vanguard", "Corsair", "Meridian", "Halcyon", "Kestrel", "Solace"};

/// No request of the game carries a fraction: its counts and amounts are whole, and one that is not is refused rather
/// than cut to a whole number by the record reader.
bool HoldsFraction(const Json& value) {
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return !std::isfinite(number) || number != std::trunc(number);
    }
    if (value.is_structured()) return std::ranges::any_of(value, HoldsFraction);
    return false;
}

/// Throws `RefusedOrder` for a body that holds a fraction; one that is not JSON is left to the record reader.
void RefuseFractions(std::string_view body) {
    if (const auto json = TryParseJson(body); json && HoldsFraction(*json))
        throw RefusedOrder("Counts and amounts are whole numbers");
}

/// What is wrong with a request whose JSON a route could not take, in our words: the library's messages name its
/// own exception classes and quote whatever bytes it read.
std::string JsonFault(const Json::exception& error) {
    if (dynamic_cast<const Json::out_of_range*>(&error)) {
        // "key 'Name' not found" is the one message that says which member is missing.
        const std::string_view message = error.what();
        const size_t open = message.find("key '"), close = message.rfind("' not found");
        if (open != message.npos && close != message.npos && close > open + 5) {
            return fmt::format("The request has no \"{}\".", message.substr(open + 5, close - open - 5));
        }
        return "The request has a member or an index that is out of range.";
    }
    if (dynamic_cast<const Json::type_error*>(&error)) return "A member of the request has the wrong type.";
    if (dynamic_cast<const Json::parse_error*>(&error)) return "The request is not JSON.";
    return "The request is not what the operation takes.";
}

/// The game's store. One that is missing or empty beside a platform that knows accounts was lost (the files of an
/// older server, which are imported, aside): the server does not start on it as a new world.
Store OpenStore(const Path& folder, const PlatformBackend& platform) {
    const size_t accounts = platform.KnownAccounts();
    const bool isImported =
        std::ranges::any_of(std::initializer_list<const char*>{"players.json", "world.json"},
                            [&](const char* legacy) { return std::filesystem::exists(folder / legacy); });
    const Store::Expect expect = accounts > 0 && !isImported ? Store::Expect::Kept : Store::Expect::Anything;
    try {
        return Store(folder / "store.db", expect);
    } catch (const StoreSpoiled& error) {
        if (expect != Store::Expect::Kept) throw;
        throw StoreSpoiled(
            fmt::format("{}: the platform's store {} knows {} accounts, whose players and world were in it. "
                        "Put the game's store back, or move the whole data folder aside to start a new "
                        "world; nothing was overwritten",
                        error.Message(), platform.StoreFile().string(), accounts));
    }
}

Response Answer(const Json& body) {
    return Response::Json(PrintJson(body).Str());
}

/// A client writes null for a text that it does not have.
std::string TextOf(const Json& object, const char* name) {
    const Json value = object.value(name, Json());
    return value.is_null() ? "" : value.get<std::string>();
}

}  // namespace

GameBackend::GameBackend(const Path& folder, Path content, PlatformBackend& platform)
    : ClientConfig(ParseJson(DefaultClientConfig)),
      m_content(std::move(content)),
      m_platform(platform),
      m_store(OpenStore(folder, platform)),
      m_world(m_schema, m_content),
      m_players(m_store, folder / "players.json"),
      m_broker(m_schema, m_players),
      m_live(m_content, m_store, folder / "world.json",
             [this](const std::string& destination, const Bytes& stream) {
                 m_broker.PushTo(destination, std::string(reinterpret_cast<const char*>(stream.data()), stream.size()));
             }),
      m_mailboxes(m_store, folder / "mail.json", m_schema, m_broker),
      m_reports(m_live, m_mailboxes),
      m_summaries(m_live, m_players),
      m_alliances(m_store, folder / "alliances.json"),
      m_chat(m_store, folder / "chat.json", folder / "chat_rooms.json", m_schema, m_broker,
             [this](const std::string& channelId, const std::string& name, const std::vector<std::string>& personas) {
                 m_platform.SetChannel(channelId, name, std::vector<String>(personas.begin(), personas.end()));
             }) {
    // Only the game's players talk in the platform's world rooms, each in its faction's.
    m_platform.SetWorldRoomOf([this](const std::string& personaId) -> std::optional<std::string> {
        const auto player = m_players.FindByPersona(personaId);
        if (!player) return std::nullopt;
        return GameChat::FactionRoomName(player->Faction);
    });
    // The alliances' and coalitions' rooms follow their members, and each alliance's view names its rooms.
    m_alliances.OpenChatRooms = [this] {
        m_chat.OpenGroupRooms(
            m_alliances,
            [this](const std::string& playerId) {
                const auto player = m_players.Find(playerId);
                return player ? player->PersonaId : std::string();
            },
            m_live.CurrentTime());
    };
    m_alliances.ChatRoomsOf = [this](const std::string& allianceId) { return m_chat.AllianceRoomsOf(allianceId); };
    // The news of the alliances and the governorships is kept at once, as the orders that make it are.
    m_alliances.SendMail = [this](const std::string& playerId, DevServer::Mail mail) {
        m_mailboxes.Send(playerId, std::move(mail));
        SaveMailOfOrder();
    };
    // Every frame tells the client the world's time, as the ping does.
    m_broker.Clock = [this] { return m_live.CurrentTime(); };
    m_live.DamagedUnitsLanded = [this](const std::string& playerId, const String& unit, int64_t count, int64_t hull) {
        return BaseOrders(m_live, playerId).AdmitForRepair(unit, count, hull);
    };
    // A finished research level is reported by a mail, whose toast tells the player at once.
    m_live.ResearchFinished = [this](const std::string& playerId, const String& skillTree, const String& node,
                                     int32_t levelIndex) {
        DevServer::Mail mail;
        mail.Type = ResearchCompleteMailType;
        mail.Content["ResearchItemCompleteMail"] = {{"research_skill_tree_id", skillTree},
                                                    {"research_skill_node_id", node},
                                                    {"research_skill_node_level_index", levelIndex}};
        mail.Content["SimpleMail"] = {{"body", "txt_mail_research_complete_body"}, {"localize", true}};
        mail.CreatedAt = m_live.CurrentTime();
        mail.ExpiresAt = WrappingAdd(mail.CreatedAt, ToLong(MailExpirySeconds() * 1000));
        m_mailboxes.Send(playerId, std::move(mail));
    };
    // A prize-track tier's reward is granted as the points reach it; its mail's toast says what came.
    // The mail names the project, as a player may reach a tier in several projects at once.
    m_live.PrizeTierReached = [this](const std::string& playerId, const DevServer::LiveWorld::PrizeTier& tier) {
        DevServer::Mail mail;
        mail.Type = PrizeTierMailType;
        mail.Content["PrizetrackMail"] = {{"prize_level", tier.Label},
                                          {"reward_granted", tier.Reward},
                                          {"points_earned", static_cast<double>(tier.Points)}};
        mail.Content["SpecialProjectMail"] = {{"id", tier.ProjectId}, {"name", tier.Name}, {"scope", tier.Scope}};
        mail.Content["SimpleMail"] = {{"body", "txt_mail_prize_tier_body"}, {"localize", true}};
        mail.CreatedAt = m_live.CurrentTime();
        mail.ExpiresAt = WrappingAdd(mail.CreatedAt, ToLong(MailExpirySeconds() * 1000));
        m_mailboxes.Send(playerId, std::move(mail));
    };
    // The world's events that a mail reports to the player they concern.
    m_live.MiningStopped = [this](const std::string& playerId, const FTUEFleet& fleet, const String& resource,
                                  int64_t amount) { Mails().MiningStopped(playerId, fleet, resource, amount); };
    m_live.BuildingFinished = [this](const std::string& playerId, const FTUEBuilding& building) {
        Mails().BuildingFinished(playerId, building);
    };
    m_live.OperationFinished = [this](const std::string& playerId, const String& operation) {
        Mails().OperationFinished(playerId, operation);
    };
    m_live.BaseForcedToMove = [this](const std::string& playerId, const FTUESpaceNodeContent& from,
                                     const FTUESpaceNodeContent& to) { Mails().BaseForcedToMove(playerId, from, to); };
    // A won battle counts for the winners' events first, so that its report says what it counted.
    // Whose base produce a client hears of, which the step must run to push.
    m_live.IsWatched = [this](const std::string& playerId) {
        return m_broker.IsSubscribed(ViewOf(PlayerEndpoint::SubscribeToPlayer, playerId));
    };
    m_live.BattleEnded = [this](const auto& node, const auto& combat, const auto& unitsBefore) {
        m_reports.Write(node, combat, unitsBefore, SectorLeadershipEvents(m_live).OnBattleEnded(combat, unitsBefore));
    };
    m_live.GuardDefeated = [this](const auto& node, const auto& victors, const auto& guards, const auto& unitsBefore) {
        m_reports.WriteGuardDefeat(node, victors, guards, unitsBefore,
                                   SectorLeadershipEvents(m_live).OnGuardsDefeated(victors, guards, unitsBefore));
    };
    m_broker.Snapshots = [this](const Player& player, const std::string& destination) -> std::optional<std::string> {
        // A player made before the server hosted a world gets its content on its first look.
        if (!m_live.FindPlayer(player.Id)) m_live.AddPlayer(player.Id, player.Faction, player.Name, player.Avatar);
        if (MatchView(PlayerMailEndpoint::SubscribeToPlayerMail, destination)) {
            return m_mailboxes.Snapshot(player.Id, destination);
        }
        if (const auto rallies = RallyOrders::FactionSnapshot(m_live, player.Id, destination)) {
            return std::string(reinterpret_cast<const char*>(rallies->data()), rallies->size());
        }
        if (GovernanceOrders::SectorOfDestination(destination)) {
            const auto summary = GovernanceOrders(m_live).Snapshot(destination);
            return summary ? std::optional(std::string(reinterpret_cast<const char*>(summary->data()), summary->size()))
                           : std::nullopt;
        }
        if (const auto overview = m_summaries.SectorOverview(destination)) {
            return std::string(reinterpret_cast<const char*>(overview->data()), overview->size());
        }
        const auto alliances =
            AllianceOrders::Snapshot(m_alliances, m_live, m_broker, m_schema, player.Id, destination);
        // Special projects: a project's own view, and the player's parts on the player's view.
        if (ProjectOrders::IsProjectDestination(destination)) {
            const Bytes project = ProjectOrders::Snapshot(m_live, player.Id, destination);
            return std::string(reinterpret_cast<const char*>(project.data()), project.size());
        }
        if (CommanderOrders::IsFleetPreview(destination)) {
            const Bytes preview = CommanderOrders::FleetPreview(m_live, player.Id, destination);
            return std::string(reinterpret_cast<const char*>(preview.data()), preview.size());
        }
        auto stream = m_live.Snapshot(player.Id, destination);
        if (!stream) return alliances;
        const Bytes projects = ProjectOrders::Snapshot(m_live, player.Id, destination);
        stream->insert(stream->end(), projects.begin(), projects.end());
        const Bytes tasks = TaskOrders::Snapshot(m_live, player.Id, destination);
        stream->insert(stream->end(), tasks.begin(), tasks.end());
        const Bytes research = ResearchOrders::Snapshot(m_live, player.Id, destination);
        stream->insert(stream->end(), research.begin(), research.end());
        const Bytes buffs = CommanderOrders::Snapshot(m_live, player.Id, destination);
        stream->insert(stream->end(), buffs.begin(), buffs.end());
        const Bytes placement = RelocationOrders::Snapshot(m_live, player.Id, destination);
        stream->insert(stream->end(), placement.begin(), placement.end());
        const Bytes rallies = RallyOrders::Snapshot(m_live, player.Id, destination);
        stream->insert(stream->end(), rallies.begin(), rallies.end());
        const Bytes recommended = StoreOrders::Snapshot(m_live, player.Id, destination);
        stream->insert(stream->end(), recommended.begin(), recommended.end());
        if (IsView(destination, PlayerEndpoint::SubscribeToPlayer, player.Id)) {
            const std::string settings = StoredSettingsOf(player);
            stream->insert(stream->end(), settings.begin(), settings.end());
        }
        if (destination == GameChat::Destination(player.Id)) {
            const std::string chat = m_chat.Snapshot(player.Id, player.Faction);
            stream->insert(stream->end(), chat.begin(), chat.end());
        }
        return std::string(reinterpret_cast<const char*>(stream->data()), stream->size()) + alliances.value_or("");
    };
    // Of the views that are pushed, an alliance's is private to its members; the galaxy's, the sectors' and the
    // nodes' are open to all, and each player's own view and mailbox the broker keeps to their player.
    m_broker.MayWatch = [this](const std::string& playerId, const std::string& destination) {
        return AllianceOrders::MayWatch(m_alliances, playerId, destination);
    };
    m_broker.OnSend = [this](const Player& player, const Frame& frame) { return OnSend(player, frame); };
    MountSends();
    // The rules read their saved state now rather than at their first step, where a spoiled record would stop that
    // rule's step, and every save after it, for everyone.
    TaskOrders::ReadSaved(m_live);
    ProjectOrders::ReadSaved(m_live);
    ResearchOrders::ReadSaved(m_live);
    RelocationOrders::ReadSaved(m_live);
    RallyOrders::ReadSaved(m_live);
    DebugOrders::ReadSaved(m_live);
    WorldMails::ReadSaved(m_live);
    // These read theirs as they are made.
    GovernanceOrders{m_live, &m_alliances};
    SectorLeadershipEvents{m_live};
    FactionLeadershipEvent{m_live};
}

std::optional<std::string> GameBackend::OnSend(const Player& player, const Frame& frame) {
    const std::string destination = frame.Header("destination");
    try {
        RefuseFractions(frame.Body);
    } catch (const RefusedOrder& error) {
        return error.what();
    }
    const auto route = m_sends.Find(destination, frame.Body);
    if (!route) return "The dev server does not implement " + destination;
    if (IsInMaintenance) return "The server is in maintenance.";
    m_live.Stir(player.Id);
    try {
        route->first(player, route->second);
    } catch (const RefusedOrder& error) {
        return error.what();
    } catch (const FormatError& error) {
        return error.what();
    } catch (const Json::exception& error) {
        return JsonFault(error);
    } catch (const Error& error) {
        return fmt::format("The order could not be carried out: {}", error.what());
    }
    return std::nullopt;
}

namespace {

/// The request record of a SEND, or `RefusedOrder`.
template <class T>
Ref<T> RecordOf(const SendRequest& request) {
    auto record = Serializer::Deserialize<Ref<T>>(request.Body);
    if (!record) throw RefusedOrder("The order needs its request record.");
    return record;
}

}  // namespace

void GameBackend::AddSendOrder(std::string_view destination, SendRoutes::Handler handler) {
    m_sends.Add(destination, [this, handler = std::move(handler)](const Player& player, const SendRequest& request) {
        if (!m_live.FindPlayer(player.Id)) m_live.AddPlayer(player.Id, player.Faction, player.Name, player.Avatar);
        handler(player, request);
        m_live.Flush();
        try {
            m_live.Save(player.Id);
        } catch (const StoreUnavailable& error) {
            KeepUnsaved({player.Id}, {}, error);
        }
    });
}

void GameBackend::MountSends() {
    // The base.
    const auto base = [this]<class T>(void (BaseOrders::*order)(const T&)) {
        return [this, order](const Player& player, const SendRequest& request) {
            BaseOrders orders(m_live, player.Id);
            (orders.*order)(*RecordOf<T>(request));
        };
    };
    AddSendOrder(PlayerEndpoint::CreateBuilding, base(&BaseOrders::Create));
    AddSendOrder(PlayerEndpoint::UpgradeBuilding, base(&BaseOrders::Upgrade));
    AddSendOrder(PlayerEndpoint::RushBuildingUpgrade, base(&BaseOrders::Rush));
    AddSendOrder(PlayerEndpoint::DeleteBuilding, base(&BaseOrders::Delete));
    AddSendOrder(PlayerEndpoint::MoveBuilding, base(&BaseOrders::Move));
    AddSendOrder(PlayerEndpoint::TrainUnit, base(&BaseOrders::Train));
    AddSendOrder(PlayerEndpoint::RushUnitTraining, base(&BaseOrders::RushTraining));
    AddSendOrder(PlayerEndpoint::CancelUnitTraining, base(&BaseOrders::CancelTraining));

    // Research and commanders.
    AddSendOrder(PlayerEndpoint::StartResearchingItem, [this](const Player& player, const SendRequest& request) {
        ResearchOrders(m_live, player.Id).Start(*RecordOf<ResearchRequestData>(request));
    });
    AddSendOrder(PlayerEndpoint::RushBuildingResearchItem, [this](const Player& player, const SendRequest& request) {
        ResearchOrders(m_live, player.Id).Rush(*RecordOf<RushResearchRequestData>(request));
    });
    AddSendOrder(PlayerEndpoint::RecruitCommander, [this](const Player& player, const SendRequest& request) {
        CommanderOrders(m_live, player.Id).Recruit(*RecordOf<RecruitCommanderRequestData>(request));
    });
    AddSendOrder(PlayerEndpoint::ApplyCommanderSkillPoint, [this](const Player& player, const SendRequest& request) {
        const auto& at = request.Parameters;
        CommanderOrders(m_live, player.Id).ApplySkillPoint(at.at("commanderId"), at.at("expertise"), at.at("node"));
    });
    AddSendOrder(PlayerEndpoint::ResetCommanderExpertise, [this](const Player& player, const SendRequest& request) {
        const auto& at = request.Parameters;
        CommanderOrders(m_live, player.Id).ResetExpertise(at.at("commanderId"), at.at("expertise"));
    });

    // Tasks, operations and special projects.
    const auto tasks = [this]<class T>(void (TaskOrders::*order)(const T&)) {
        return [this, order](const Player& player, const SendRequest& request) {
            TaskOrders orders(m_live, player.Id);
            (orders.*order)(*RecordOf<T>(request));
        };
    };
    AddSendOrder(PlayerEndpoint::CompleteTask, tasks(&TaskOrders::Collect));
    AddSendOrder(PlayerEndpoint::RecordEvent, tasks(&TaskOrders::RecordEvent));
    AddSendOrder(PlayerEndpoint::StartOperation, tasks(&TaskOrders::StartOperation));
    AddSendOrder(PlayerEndpoint::RushOperation, tasks(&TaskOrders::RushOperation));
    AddSendOrder(PlayerEndpoint::CompleteOperation, tasks(&TaskOrders::CompleteOperation));
    AddSendOrder(PlayerEndpoint::SpecialProjectDialogViewed, [this](const Player& player, const SendRequest& request) {
        ProjectOrders(m_live, player.Id).MarkDialogViewed(request.Parameters.at("specialProjectId"));
    });

    AddSendOrder(PlayerEndpoint::SwitchFaction, [this](const Player& player, const SendRequest& request) {
        const std::string& faction = request.Parameters.at("faction");
        // The account is written first, so that the next session opens in the new faction, and an account that
        // cannot be written refuses the switch rather than leave it half made.
        RelocationOrders(m_live, player.Id).SwitchFaction(faction, m_alliances, [&] {
            Player switched = player;
            switched.Faction = faction;
            m_players.Update(switched);
        });
    });

    // Mail, kept apart from the world.
    const auto mail = [this](void (MailOrders::*order)(const std::string&, bool), const char* flag) {
        return [this, order, flag](const Player& player, const SendRequest& request) {
            MailOrders orders(m_mailboxes, m_live, player.Id);
            (orders.*order)(request.Parameters.at("msgId"), MailOrders::ParseFlag(request.Parameters.at(flag)));
            SaveMailOfOrder();
        };
    };
    m_sends.Add(PlayerMailEndpoint::DeleteMail, [this](const Player& player, const SendRequest& request) {
        MailOrders(m_mailboxes, m_live, player.Id).Delete(request.Parameters.at("msgId"));
        SaveMailOfOrder();
    });
    m_sends.Add(PlayerMailEndpoint::MarkRead, mail(&MailOrders::MarkRead, "msgRead"));
    m_sends.Add(PlayerMailEndpoint::MarkSaved, mail(&MailOrders::MarkSaved, "msgSaved"));
    m_sends.Add(PlayerMailEndpoint::MarkReceived, mail(&MailOrders::MarkReceived, "msgReceived"));

    // Chat and summaries, which change nothing of the world.
    m_sends.Add(ChatEndpoint::SawChatRoom, [this](const Player& player, const SendRequest& request) {
        m_chat.MarkSeen(player, request.Parameters.at("chatRoomId"));
    });
    m_sends.Add(ChatEndpoint::LeaveChatRoom, [this](const Player& player, const SendRequest& request) {
        m_chat.Leave(player, request.Parameters.at("chatRoomId"), [this](const std::string& playerId) {
            const auto member = m_players.Find(playerId);
            return member ? member->PersonaId : std::string();
        });
    });
    m_sends.Add(PlayerEndpoint::GetPlayerSummaries, [this](const Player& player, const SendRequest& request) {
        // As the list routes: each id once, and no more ids than a client batches.
        const auto asked = RecordOf<GetPlayerSummariesRequestData>(request);
        std::vector<std::string> ids;
        for (const auto& id : asked->PlayerIds) ids.push_back(id.ToString().Str());
        ids = DistinctIds(ids);
        const Bytes batch = m_summaries.PlayerSummaryBatch(ids);
        m_broker.PushTo(ViewOf(PlayerEndpoint::SubscribeToPlayer, player.Id),
                        std::string(reinterpret_cast<const char*>(batch.data()), batch.size()));
    });
}

double GameBackend::MailExpirySeconds() {
    const auto settings = m_live.Services().GetProvider<ISharedConstantsService>()->MailSettings();
    return settings && IsSet(settings->DefaultMailExpiryTimeSeconds) ? settings->DefaultMailExpiryTimeSeconds
                                                                     : 14 * 24 * 3600.0;
}

void GameBackend::Step() {
    m_broker.CloseEndedSessions();  // those that expired
    const size_t before = m_mailboxes.Count();
    ConflictOrders(m_live).StepSchedule();
    ConflictOrders(m_live).StepTriggered();
    ConflictPhaseMails(m_mailboxes, m_live).Step();
    const auto sectorEvents = SectorLeadershipEvents(m_live).StepSchedule();
    EventMails(m_mailboxes, m_live).LeadershipEventsEnded(sectorEvents);
    for (const auto& event : sectorEvents) {
        GovernanceMails(m_alliances, m_live)
            .SectorGovernorshipLost(event.PreviousGovernor, event.SectorId, event.Governor);
    }
    // A faction leadership event that ends makes the factions' leaders before the world's step shows the galaxy with
    // the next event; the alliances of the old and the new leaders show the title's change.
    const std::vector<std::string> leadersBefore{m_live.Galaxy()->DominionLeader.Str(),
                                                 m_live.Galaxy()->CommonwealthLeader.Str()};
    const auto factionEvents = FactionLeadershipEvent(m_live).StepSchedule([this](const std::string& allianceId) {
        const auto* alliance = m_alliances.Find(allianceId);
        return alliance ? alliance->Leader : std::string();
    });
    if (!factionEvents.empty()) {
        EventMails(m_mailboxes, m_live).FactionLeadershipEventsEnded(factionEvents);
        for (const auto& event : factionEvents) {
            const std::string& before = event.Faction == Brask::Faction::Dominion ? leadersBefore[0] : leadersBefore[1];
            GovernanceMails(m_alliances, m_live).FactionLeadershipLost(before, event.Faction, event.Leader);
        }
        std::vector<std::string> leaders;
        for (const auto& id : leadersBefore) {
            if (!id.empty()) leaders.push_back(id);
        }
        for (const auto& event : factionEvents) {
            if (!event.Leader.empty()) leaders.push_back(event.Leader);
        }
        if (!leaders.empty()) AlliancesOf(leaders.front()).RepublishAlliancesOf(leaders);
    }
    // The trainings that run before the step; those that the step ends are reported by mail.
    struct Training {
        std::string Player;
        String Building, Unit;
        int64_t Count;
    };
    std::vector<Training> training;
    for (const std::string& id : m_live.PlayersToStep(TrainingStepName)) {
        const auto player = m_live.FindPlayer(id);
        if (!player) continue;
        for (const auto& building : player->Buildings) {
            const auto& trainer = building->UnitTrainer;
            if (trainer && trainer->UnitBeingTrained) {
                training.push_back({id, building->Id, trainer->UnitBeingTrained->Item, trainer->InitialCount});
            }
        }
    }
    m_live.Step();
    for (const Training& ended : training) {
        const auto player = m_live.FindPlayer(ended.Player);
        const auto building = player ? player->GetBuilding(ended.Building) : nullptr;
        if (building && building->UnitTrainer && building->UnitTrainer->UnitBeingTrained) {
            // Still training: looked at again at the next step.
            m_live.WakeAt(TrainingStepName, ended.Player, m_live.CurrentTime());
            continue;
        }
        if (!building || !building->UnitTrainer) continue;
        DevServer::Mail mail;
        mail.Type = UnitsTrainedMailType;
        mail.Content["BuildingUnitTrainingMail"] = {{"name", ended.Unit}, {"units", ended.Count}};
        mail.Content["SimpleMail"] = {{"body", "txt_mail_units_trained_body"}, {"localize", true}};
        mail.CreatedAt = m_live.CurrentTime();
        mail.ExpiresAt = WrappingAdd(mail.CreatedAt, ToLong(MailExpirySeconds() * 1000));
        m_mailboxes.Send(ended.Player, std::move(mail));
    }
    TaskOrders::StepAll(m_live);
    const ProjectNews projects = ProjectOrders::StepAll(m_live);
    EventMails(m_mailboxes, m_live).ProjectsCompleted(projects.Completed);
    EventMails(m_mailboxes, m_live).ProjectsEnded(projects.Ended);
    ResearchOrders::StepAll(m_live);
    BaseOrders::StepRepairs(m_live);
    FlagshipOrders::StepAll(m_live);
    CommanderOrders::StepAll(m_live);
    RallyOrders::StepAll(m_live, m_mailboxes);
    Mails().DeliverArrivedResources();
    PowerScores(m_live).PushChanges();
    m_live.Flush();
    m_mailboxes.DropExpired(m_live.CurrentTime());
    // New battle reports are written at once: they hold rewards.
    if (m_mailboxes.Count() != before) m_mailboxes.Save();
}

void GameBackend::SaveStep() {
    Store::Transaction transaction(m_store);
    m_live.SaveStep();
    m_mailboxes.Save();
    transaction.Commit();
}

void GameBackend::Save() {
    Store::Transaction transaction(m_store);
    m_live.Save();
    m_mailboxes.Save();
    transaction.Commit();
}

void GameBackend::Mount(Router& router) {
    router.SetSettle([this] { SaveOrders(); });
    router.AddFilter([this](const Request&, Response& response) {
        response.Headers.emplace_back(PushBroker::MinimumVersionHeader, m_broker.MinimumVersion);
    });
    const auto unknown = [](const Request& request) {
        return Response::Text(fmt::format("The dev server does not implement {} {}", request.Method, request.Path()),
                              501);
    };
    Add(router, "*", "/*", unknown, [unknown](const Request& head) { return std::optional(unknown(head)); });
    MountBoot(router);
    MountAccounts(router);
    MountPlayer(router);
    MountFleets(router);
    MountStore(router);
    MountMail(router);
    MountChat(router);
    MountSummaries(router);
    MountResearch(router);
    MountRallies(router);
    MountConflicts(router);
    MountAlliances(router);
    MountEvents(router);
    MountGovernance(router);
    MountCrafting(router);
    MountCommanders(router);
    MountFlagships(router);
    MountRelocation(router);
    MountProfiles(router);
    MountDebug(router);
    router.AddFiles("/content", m_content);
    router.AddSocket("/websocket", m_broker.Handlers());
}

void GameBackend::Add(Router& router, std::string method, std::string_view pattern, Router::Handler handler,
                      Router::Guard guard) {
    // What needs no body is answered from the head, so that a refused caller's body is never read.
    const auto refuse = [this, guard = std::move(guard)](const Request& head) -> std::optional<Response> {
        if (IsInMaintenance) return Response::Text("The server is in maintenance.", 503);
        return guard ? guard(head) : std::nullopt;
    };
    router.Add(
        std::move(method), pattern,
        [this, handler](const Request& request) {
            if (IsInMaintenance) return Response::Text("The server is in maintenance.", 503);
            try {
                RefuseFractions(request.Body);
                return handler(request);
            } catch (const DebugOperationsOff& error) {
                return Response::Text(error.what(), 403);
            } catch (const ForeignEntityOrder& error) {
                return Response::Text(error.what(), 403);
            } catch (const RefusedOrder& error) {
                return Response::Text(error.what(), 400);
            } catch (const FormatError& error) {
                return Response::Text(error.what(), 400);
            } catch (const Json::exception& error) {
                return Response::Text(JsonFault(error), 400);
            } catch (const StoreUnavailable& error) {
                return Response::Text(error.what(), 503);
            }
        },
        refuse);
}

std::optional<Response> GameBackend::RefusedSession(const Request& head) const {
    if (m_players.FindBySession(head.Header("Authorization"))) return std::nullopt;
    return Response::Text("The session is not valid.", 401);
}

void GameBackend::AddForPlayer(Router& router, std::string method, std::string_view pattern, PlayerHandler handler) {
    Add(
        router, std::move(method), pattern,
        [this, handler](const Request& request) {
            auto player = m_players.FindBySession(request.Header("Authorization"));
            return player ? Answer(handler(*player, request)) : Response::Text("The session is not valid.", 401);
        },
        [this](const Request& head) { return RefusedSession(head); });
}

void GameBackend::MountBoot(Router& router) {
    const auto accept = [](const Request&) { return Answer(Json::object()); };
    // These two stay up in maintenance, or the client would take it for a lost connection.
    router.Add("GET", "/health", accept);
    // The time it tells is the world's, which a held or advanced clock moves apart from the wall clock: the client
    // counts every timer and arrival from it.
    router.Add(HttpMethodName(PingEndpoint::PingV2.Verb).Str(), PingEndpoint::PingV2.Path,
               [this](const Request& request) {
                   const std::optional<Json> body = TryParseJson(request.Body);
                   if (!body || !body->is_object() || !body->contains("ClientUTCTime")) {
                       return Response::Text("The ping needs a JSON object with \"ClientUTCTime\".", 400);
                   }
                   return Answer({{"Available", true},
                                  {"ClientUTCTime", body->at("ClientUTCTime")},
                                  {"ServerUTCTime", m_live.CurrentTime()},
                                  {"TimeOffsetOK", true}});
               });
    Add(router, "GET", "/config/client", [this](const Request& request) {
        Json config = ClientConfig;
        const std::string server = "http://" + request.Header("Host");
        config.emplace("DlcServer", server + "/content/");
        config.emplace("LumioDeskServer", server + "/desk");
        for (const char* store : {"UpgradeUrlCommon", "UpgradeUrlAndroid", "UpgradeUrlIos"}) {
            config.emplace(store, server + "/update");
        }
        return Answer(config);
    });
    // Stands in for the support desk, which takes the players' reports on other players and alliances in the query.
    router.Add("POST", "/desk/event/petition", [this](const Request& request) {
        if (request.Target.size() + request.Body.size() > MaxPetitionBytes)
            return Response::Text(fmt::format("A report takes at most {} bytes.", MaxPetitionBytes), 413);
        if (Petitions.size() >= MaxPetitions)
            Petitions.erase(Petitions.begin(), Petitions.begin() + static_cast<std::ptrdiff_t>(MaxPetitions / 2));
        Petitions.push_back(request);
        return Response::Text("");
    });
    // Stands in for the store page that a client too old for the server is sent to.
    router.Add("GET", "/update", [](const Request&) {
        return Response::Text("This is the dev server. Build the client again (make run) to get a newer one.");
    });
    Add(router, "GET", "/config/generatedCodeVersion",
        [](const Request&) { return Answer({{"major", 0}, {"minor", 6}}); });
    Add(router, ClientDataLocationEndpoint::GetClientDataLocation,
        [this](const Request&) { return Response::File(m_content / "client_data_location.json"); });
    Add(router, AssetManifestEndpoint::GetAssetManifest,
        [this](const Request&) { return Response::File(m_content / "asset_manifest.json"); });
    Add(router, "POST", "/telemetry/*", accept);
    Add(router, ClientLoggerEndpoint::LogMessageREST, accept);
}

void GameBackend::MountAccounts(Router& router) {
    Add(router, "POST", "/player/login/kivo", [this](const Request& request) { return Login(request); });
    Add(router, PlayerEndpoint::CreatePlayerFromKivoAccount,
        [this](const Request& request) { return CreatePlayer(ParseJson(request.Body)); });
    Add(router, PlayerEndpoint::ValidatePlayerIdentifier, [](const Request& request) {
        return Answer({{"Identifier", request.Parameters.at("identifier")}, {"Allowed", true}});
    });
    // 0 says that the persona has no player.
    Add(router, PlayerEndpoint::GetHQLevelForPersonaId, [this](const Request& request) {
        const auto player = m_players.FindByPersona(request.Parameters.at("personaId"));
        if (!player) return Answer({{"HqLevel", 0}});
        if (!m_live.FindPlayer(player->Id)) m_live.AddPlayer(player->Id, player->Faction, player->Name, player->Avatar);
        return Answer({{"HqLevel", m_summaries.HeadquartersLevel(player->Id)}});
    });
    Add(router, "GET", "/player/suggestedNames/*",
        [this](const Request&) { return Answer({{"PlayerNames", SuggestNames()}}); });
    Add(router, UniverseEndpoint::GetGalaxies, [this](const Request&) {
        const Json galaxy{{"GalaxyId", World::GalaxyId}, {"GalaxyName", "Local"}, {"PlayerCount", m_players.Count()}};
        return Answer({{"Galaxies", Json::array({galaxy})}});
    });
}

void GameBackend::MountPlayer(Router& router) {
    AddForPlayer(router, PlayerEndpoint::UpdatePlayerSettings, [this](Player& player, const Request& request) {
        // A bit field of 64 bits: a number outside it, or not whole, is refused rather than stored as another one.
        const Json settings = ParseJson(request.Body);
        if (!settings.is_number_integer() ||
            (settings.is_number_unsigned() && settings.get<uint64_t>() > uint64_t(INT64_MAX))) {
            throw RefusedOrder("The settings are a whole number of 64 bits");
        }
        player.Settings = settings.get<int64_t>();
        m_players.Update(player);
        m_broker.PushTo(ViewOf(PlayerEndpoint::SubscribeToPlayer, player.Id), StoredSettingsOf(player));
        return Json::object();
    });
    AddForPlayer(router, PlayerEndpoint::OnPlayerLoggedIn, [this](Player& player, const Request&) {
        player.ReceivedLoginReward = true;
        m_players.Update(player);
        return Json::object();
    });
    AddOrder(router, MTXEndpoint::CompletePurchase, [this](Player& player, const Request& request) {
        return Json{{"MTXPurchaseResult", CompletePurchase(player, ParseJson(request.Body))}};
    });
    AddForPlayer(router, PlayerEndpoint::GetPlayerSummariesV2, [this](Player&, const Request& request) {
        return Json{
            {"PlayerSummaries", m_summaries.PlayerSummaries(DistinctIds(ParseJson(request.Body).at("PlayerIds")))}};
    });
    AddForPlayer(router, PlayerEndpoint::GetIdsFromPersonaIds,
                 [this](Player&, const Request& request) { return Json{{"PlayerIds", PlayersOf(request)}}; });
    AddForPlayer(router, PlayerEndpoint::GetPlayersFromPersonaIds,
                 [this](Player&, const Request& request) { return Json{{"Players", PlayersOf(request)}}; });
    AddForPlayer(router, PlayerEndpoint::GetPersonaIdFromPlayerId, [this](Player&, const Request& request) {
        return Json{{"PersonaId", m_players.Find(request.Parameters.at("playerId")).value_or(Player()).PersonaId}};
    });
}

void GameBackend::AddOrder(Router& router, std::string method, std::string_view pattern, PlayerHandler handler,
                           bool isFleetsOnly) {
    Add(
        router, std::move(method), pattern,
        [this, handler, isFleetsOnly](const Request& request) {
            auto player = m_players.FindBySession(request.Header("Authorization"));
            if (!player) return Response::Text("The session is not valid.", 401);
            if (!m_live.FindPlayer(player->Id))
                m_live.AddPlayer(player->Id, player->Faction, player->Name, player->Avatar);
            Response answer = Answer(handler(*player, request));
            // An order of the player's own parts since the last save outweighs one that moved its fleets alone.
            if (isFleetsOnly && !m_unsaved.contains(player->Id)) {
                m_unsavedFleetsOnly.insert(player->Id);
            } else {
                m_unsavedFleetsOnly.erase(player->Id);
            }
            m_unsaved.insert(player->Id);
            m_live.Stir(player->Id);
            answer.AwaitsSettling = true;
            return answer;
        },
        [this](const Request& head) { return RefusedSession(head); });
}

void GameBackend::SaveOrders() {
    PowerScores(m_live).PushChanges({m_unsaved.begin(), m_unsaved.end()});
    m_live.Flush();
    if (m_unsaved.empty()) return;
    const std::set<std::string> players = std::exchange(m_unsaved, {});
    const std::set<std::string> fleetsOnly = std::exchange(m_unsavedFleetsOnly, {});
    try {
        m_live.Save(players, fleetsOnly);
    } catch (const StoreUnavailable& error) {
        KeepUnsaved(players, fleetsOnly, error);
    } catch (...) {
        // Written with the next orders, or the next tick.
        m_unsaved.insert(players.begin(), players.end());
        m_unsavedFleetsOnly.insert(fleetsOnly.begin(), fleetsOnly.end());
        throw;
    }
}

void GameBackend::KeepUnsaved(const std::set<std::string>& players, const std::set<std::string>& fleetsOnly,
                              const StoreUnavailable& error) {
    EngineLog::Warning(
        fmt::format("The orders of {} player(s) are kept for the next save: {}", players.size(), error.what()));
    // Written with the next orders, or the next tick: what the refused save wrote is reported changed still.
    for (const std::string& id : players) {
        if (fleetsOnly.contains(id) && !m_unsaved.contains(id)) {
            m_unsavedFleetsOnly.insert(id);
        } else {
            m_unsavedFleetsOnly.erase(id);
        }
        m_unsaved.insert(id);
    }
}

void GameBackend::SaveMailOfOrder() {
    try {
        m_mailboxes.Save();
    } catch (const StoreUnavailable& error) {
        // The mailboxes keep what they could not write, and the tick's save writes it.
        EngineLog::Warning(fmt::format("The mail of an order is kept for the next save: {}", error.what()));
    }
}

void GameBackend::MountFleets(Router& router) {
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    AddOrder(router, FleetEndpoint::LaunchFleetV2, [this, answer](Player& player, const Request& request) {
        const auto params = Serializer::Deserialize<Ref<FleetCreateParamsData>>(request.Body);
        if (!params) throw RefusedOrder("A launch needs its fleet's parameters");
        auto launched = FleetOrders(m_live, player.Id).Launch(request.Parameters.at("destinationNodeId"), *params);
        // The new fleet carries the buffs of its commander's mods.
        CommanderOrders(m_live, player.Id).SendModBuffs();
        return answer(launched);
    });
    AddFleetOrder(router, FleetEndpoint::SendFleetV2, [this, answer](Player& player, const Request& request) {
        return answer(FleetOrders(m_live, player.Id)
                          .Send(request.Parameters.at("fleetId"), request.Parameters.at("destinationNodeId")));
    });
    AddFleetOrder(router, FleetEndpoint::RedirectFleetV2, [this, answer](Player& player, const Request& request) {
        return answer(FleetOrders(m_live, player.Id)
                          .Redirect(request.Parameters.at("fleetId"), request.Parameters.at("destinationNodeId")));
    });
    AddFleetOrder(router, FleetEndpoint::RecallFleet, [this](Player& player, const Request& request) {
        FleetOrders(m_live, player.Id).Recall(request.Parameters.at("fleetId"));
        return Json::object();
    });
    AddOrder(router, FleetEndpoint::RushFleet, [this](Player& player, const Request& request) {
        FleetOrders(m_live, player.Id).Rush(request.Parameters.at("fleetId"));
        return Json::object();
    });
}

void GameBackend::MountSummaries(Router& router) {
    AddForPlayer(router, SectorEndpoint::GetPVEFleetStats, [this](Player&, const Request& request) {
        return ParseJson(Serializer::Serialize(m_summaries.PveOverview(request.Parameters.at("sectorId"))).Str());
    });
    const auto index = &StartIndexOf;
    AddForPlayer(router, SpaceNodeEndpoint::GetFleetPowerLeaderboards, [this, index](Player&, const Request& request) {
        return ParseJson(
            Serializer::Serialize(m_summaries.FleetPowerPages(request.Parameters.at("id"), index(request))).Str());
    });
    AddForPlayer(router, SpaceNodeEndpoint::GetFleetPowerLeaderboard, [this, index](Player&, const Request& request) {
        return ParseJson(Serializer::Serialize(m_summaries.FleetPowerPage(request.Parameters.at("id"), index(request),
                                                                          request.Parameters.at("faction")))
                             .Str());
    });
}

void GameBackend::MountMail(Router& router) {
    AddOrder(router, PlayerMailEndpoint::ClaimGifts, [this](Player& player, const Request& request) {
        MailOrders(m_mailboxes, m_live, player.Id).ClaimGifts(request.Parameters.at("msgId"));
        SaveMailOfOrder();
        return Json::object();
    });
}

void GameBackend::MountChat(Router& router) {
    const auto mute = [this](bool muted) {
        return [this, muted](Player& player, const Request& request) {
            const std::string other = request.Parameters.at("mutedPlayerId");
            if (!m_players.Find(other)) throw RefusedOrder(fmt::format("There is no player \"{}\"", other));
            muted ? m_chat.Mute(player.Id, other) : m_chat.Unmute(player.Id, other);
            auto result = Make<MutePlayerResultData>();
            result->MutePlayerResultStatus = MutePlayerResultData::MutePlayerResultStatusEnum::Success;
            return ParseJson(Serializer::Serialize(result).Str());
        };
    };
    AddForPlayer(router, ChatEndpoint::MutePlayer, mute(true));
    AddForPlayer(router, ChatEndpoint::UnmutePlayer, mute(false));
    AddForPlayer(router, ChatEndpoint::Create1on1ChatRoom, [this](Player& player, const Request& request) {
        const auto other = m_players.Find(request.Parameters.at("invitedPlayerId"));
        if (!other)
            throw RefusedOrder(fmt::format("There is no player \"{}\"", request.Parameters.at("invitedPlayerId")));
        auto result = Make<Create1on1ChatResultData>();
        using Status = Create1on1ChatResultData::Create1on1ChatResultStatusEnum;
        result->Create1on1ChatResultStatus = m_chat.OpenOneOnOne(player, *other, m_live.CurrentTime()) == "Success"
                                                 ? Status::Success
                                                 : Status::MutedByPlayer;
        return ParseJson(Serializer::Serialize(result).Str());
    });
    AddForPlayer(router, ChatEndpoint::GetChatRooms, [this](Player& player, const Request&) {
        return ParseJson(Serializer::Serialize(m_chat.RoomNames(player)).Str());
    });
}

GameBackend::~GameBackend() {
    m_platform.SetWorldRoomOf(nullptr);
}

Response GameBackend::Login(const Request& request) {
    const auto player = m_players.FindByPersona(m_platform.PersonaOf(request.Header("tessel_token")).Str());
    if (!player) return Response::Text("There is no such player.", 404);
    return Answer({{"Session", OpenSession(*player)},
                   {"DisplayName", player->Name},
                   {"PlayerTOSState", {{"IsLoginAllowed", true}, {"Status", "Active"}}}});
}

Response GameBackend::CreatePlayer(const Json& request) {
    const std::string secret = TextOf(request, "BraskSecret");
    if (secret.empty()) return Response::Text("A player needs a secret.", 400);
    if (secret.size() > MaxSecretLength)
        return Response::Text(fmt::format("A player's secret has at most {} characters.", MaxSecretLength), 400);

    auto player = m_players.FindBySecret(secret);
    const bool isNew = !player;
    if (isNew) {
        player.emplace();
        player->Name = Trim(TextOf(request, "DisplayName")).Str();
        player->Faction = TextOf(request, "Faction");
        player->Avatar = TextOf(request, "Avatar");
        player->Locale = TextOf(request, "Locale");
        if (!m_world.HasFaction(player->Faction)) return Response::Text("There is no such faction.", 400);
        if (Utf16Length(player->Avatar) > MaxAvatarLength || Utf16Length(player->Locale) > MaxLocaleLength) {
            return Response::Text(fmt::format("An avatar's name has at most {} characters, a locale at most {}.",
                                              MaxAvatarLength, MaxLocaleLength),
                                  400);
        }
        // The name follows the content's name limitations, as the client's name entry does.
        if (!NameValidationService(m_live.Services().GetProvider<ISharedConstantsService>())
                 .IsPlayerNameValid(player->Name))
            return Answer({{"SessionCreationOutcome", "InvalidPlayerName"}});
        if (m_players.IsNameTaken(player->Name)) return Answer({{"SessionCreationOutcome", "DuplicatePlayerName"}});
        // The account and its place in the world are kept together, or neither is.
        Store::Transaction transaction(m_store);
        m_players.Add(*player, secret);
        m_store.WhenEnded([this, id = player->Id](bool committed) {
            if (!committed) m_live.TakeBackPlayer(id);
        });
        m_live.AddPlayer(player->Id, player->Faction, player->Name, player->Avatar);
        m_live.Save(player->Id);
        transaction.Commit();
    }
    // The persona is the one that the token proves, whichever the request names.
    if (const String persona = m_platform.PersonaOf(TextOf(request, "TesselToken")); !persona.IsNull()) {
        player->PersonaId = persona.Str();
        m_players.Update(*player);
        m_platform.SetDisplayName(persona, player->Name);
    }
    return Answer({{"SessionCreationOutcome", "Success"}, {"Session", OpenSession(*player)}, {"NewAccount", isNew}});
}

/// The SDK's test store signs a purchase with the digest of its data, which names the product. A transaction is granted
/// once: the client sends it again after it was killed before the answer. The id of one that grants is kept for good,
/// in a row of its own, so that a player's purchases cost none of the player's other writes; it is bounded as the
/// secret is, and the test store's ids are a few dozen characters. One that grants nothing (a product that the store
/// does not sell) is done with, and keeps nothing. Older servers kept the ids in the player's row, where they are still
/// read.
std::string GameBackend::CompletePurchase(Player& player, const Json& request) {
    const std::string transaction = TextOf(request, "TransactionId");
    if (transaction.size() > MaxTransactionIdLength)
        throw RefusedOrder(fmt::format("A transaction's id has at most {} characters", MaxTransactionIdLength));
    const std::string receipt = TextOf(request, "Receipt");
    if (transaction.empty() || receipt.empty() ||
        TextOf(request, "Signature") != ToHex(Sha256(AsBytes(receipt))).Str()) {
        return "Fail";
    }
    const std::string granted = fmt::format("{}{}/{}", PurchasePart, player.Id, transaction);
    if (Contains(player.Purchases, transaction) || m_store.Get(granted)) return "Ignore";
    StoreOrders orders(m_live, player.Id);
    const auto data = TryParseJson(receipt);
    const String reward = data && data->is_object() ? orders.RewardOfPurchase(TextOf(*data, "productId")) : String();
    if (reward.IsNullOrEmpty()) return "Success";
    // Kept before it grants: a purchase that cannot be kept grants nothing, and is granted when it is sent again.
    m_store.Put(granted, true);
    orders.GrantPurchase(reward);
    return "Success";
}

Json GameBackend::OpenSession(const Player& player) {
    const std::string session = m_players.OpenSession(player);
    // The player's oldest session may have closed to make room.
    m_broker.CloseEndedSessions();
    return {{"Id", session}, {"PlayerId", player.Id}, {"Locale", player.Locale}, {"GalaxyId", World::GalaxyId}};
}

Json GameBackend::SuggestNames() {
    constexpr std::size_t count = std::size(NameStems);
    Json names = Json::array();
    while (names.size() < count) {
        // The stems in turn, then "Vanguard2", "Corsair2" and on: a name once offered is not offered again.
        const std::size_t round = m_suggested / count;
        std::string name = NameStems[m_suggested % count];
        if (round > 0) name += std::to_string(round + 1);
        ++m_suggested;
        if (!m_players.IsNameTaken(name)) names.push_back(std::move(name));
    }
    return names;
}

/// The players of the request's "PersonaIds", as far as they exist, each once.
Json GameBackend::PlayersOf(const Request& request) const {
    const Json body = ParseJson(request.Body);
    Json found = Json::array();
    for (const Json& personaId : DistinctIds(body.at("PersonaIds"))) {
        const auto player = m_players.FindByPersona(personaId);
        if (!player) continue;
        found.push_back({{"PlayerId", player->Id},
                         {"Name", player->Name},
                         {"GalaxyId", World::GalaxyId},
                         {"Avatar", player->Avatar},
                         {"Faction", player->Faction},
                         {"PersonaId", personaId}});
    }
    return found;
}

}  // namespace Brask::DevServer
