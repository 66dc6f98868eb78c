/*
 * Turns calls under the platform's path prefix into work on accounts, chat rooms and friend lists,
 * which share one store and one event log. A call passes `Plain` (address and method), `Read`
 * (size, JSON, token) and `Run`, while `Answered` turns what they throw into a status and a JSON
 * reason. `Mount` does the same as `Handle` and can also hold an events poll open. Calls need
 * `Open` to have run first; the world room finder may be set before or after it.
 */
#include "devserver/platform_backend.h"

#include "devserver/platform/accounts.h"
#include "devserver/platform/chat_rooms.h"
#include "devserver/platform/friendships.h"
#include "devserver/router.h"

namespace Brask::DevServer {

using namespace Platform;

struct PlatformBackend::Services {
    Services(const Path& folder, CodeSender sendCode)
        : Kept(folder / "store.db"),
          Players(Kept, folder / "accounts.json", std::move(sendCode)),
          Chat(Kept, folder / "chat.json", Players, Events),
          Friends(Kept, folder / "friends.json", Players, Events) {}

    // The operation is the path after the prefix and must match a name exactly.
    Json Serve(std::string_view operation, const Call& call) {
        if (operation == "position") return {{"position", Events.Position()}};
        // A call without "position" makes `at` throw a JSON exception, which `Answered` turns into
        // a 400.
        if (operation == "events") return Events.Since(call.Arguments.at("position"), call.Text("topic"), call.Caller);
        if (operation == "account/requestCode") return Players.RequestCode(call);
        if (operation == "account/signIn") return Players.SignIn(call);
        if (operation == "chat/channels") return Chat.Channels(call);
        if (operation == "chat/joinWorld") return Chat.JoinWorld(call);
        if (operation == "chat/invite") return Chat.Invite(call);
        if (operation == "chat/leave") return Chat.Leave(call);
        if (operation == "chat/history") return Chat.History(call);
        if (operation == "chat/send") return Chat.Send(call);
        if (operation == "friends/list") return Friends.List(call);
        if (operation == "friends/change") return Friends.Change(call);
        throw Refusal(404, "There is no such operation.");
    }

    // Members are built in this order and destroyed in reverse: the store and the event log must
    // exist before the services that are handed them, and `Friends`, which holds references to
    // `Players` and `Events`, must go before both.
    Store Kept;
    EventLog Events;
    Accounts Players;
    ChatRooms Chat;
    Friendships Friends;
};

PlatformBackend::PlatformBackend(const Path& folder, CodeSender sendCode, bool opensNow)
    : m_folder(folder), m_sendCode(std::move(sendCode)) {
    if (opensNow) Open();
}

void PlatformBackend::Open() {
    if (m_services) return;
    // The sender is copied, not moved: when the store cannot be opened this throws with
    // `m_services` still null, and a later `Open` can try again with the sender in place.
    m_services = std::make_unique<Services>(m_folder, m_sendCode);
    // Hands over a finder that was set while the store was still closed.
    Serve(*m_services, m_worldRoomOf);
}

void PlatformBackend::SetWorldRoomOf(WorldRoomFinder finder) {
    m_worldRoomOf = std::move(finder);
    if (m_services) Serve(*m_services, m_worldRoomOf);
}

void PlatformBackend::Serve(Services& services, const WorldRoomFinder& finder) {
    services.Chat.WorldRoomOf = finder;
    // Stays empty without a finder, which lifts the limit on who may change friend lists.
    // Assigning it below also clears a check left by an earlier finder.
    std::function<bool(const std::string&)> isSomebody;
    if (finder) {
        // The finder is held by copy, the accounts by reference: they live in the same `Services`
        // as the two members that keep this function. The accounts are asked only about a persona
        // with no player in the game.
        isSomebody = [finder, &accounts = services.Players](const std::string& personaId) {
            return finder(personaId).has_value() || accounts.IsKnown(personaId);
        };
    }
    services.Friends.IsSomebody = isSomebody;
    services.Events.Keeps = isSomebody;
}

Path PlatformBackend::StoreFile() const {
    return m_folder / "store.db";
}

PlatformBackend::Services& PlatformBackend::Opened() const {
    // `Answered` does not catch this exception, so it leaves `Handle`, and on a mounted route the
    // router makes a 500 of it.
    if (!m_services) throw std::logic_error("The platform is used before its store is open");
    return *m_services;
}

// Defined here because destroying `m_services` needs the complete `Services`, which the header
// only declares.
PlatformBackend::~PlatformBackend() = default;

/// A call whose body was read and whose caller was proven: a held poll asks it again as it stands.
struct PlatformBackend::ReadCall {
    std::string Operation;
    std::string Caller;
    Json Arguments;
};

namespace {

/// The longest that a poll for events is held open, well inside the time that clients wait for an answer.
constexpr std::chrono::milliseconds MostHeld{10'000};
/// The most that a call's body holds: a chat line of the most characters, each written as escapes, is well inside it.
constexpr size_t MaxCallBytes = 64 << 10;

/// How long the caller asked to wait for events, when what it was served brought none; zero otherwise.
std::chrono::milliseconds HoldFor(const Json& arguments, std::string_view operation, const Json& served) {
    // Presence is checked before the lookup, since indexing a constant JSON object by a missing
    // key is undefined.
    if (operation != "events" || !arguments.contains("wait") || !arguments["wait"].is_number()) return {};
    const auto events = served.find("events");
    if (events == served.end() || !events->empty()) return {};
    // The wait is in milliseconds and is kept between zero and `MostHeld`: 25000 becomes 10000,
    // and -5 becomes 0, which means no hold.
    return std::clamp(std::chrono::milliseconds(ToLong(arguments["wait"].get<double>())), std::chrono::milliseconds(0),
                      MostHeld);
}

}  // namespace

void PlatformBackend::Mount(Router& router) {
    // Takes every method, so that `Plain` can answer a GET or refuse other methods with a 405,
    // where the router alone would say 404.
    router.Add("*", std::string(PATH_PREFIX) + "*", [this](const Request& request) {
        // Stays null when `Plain` answered or `Read` refused, and such an answer is not held.
        std::shared_ptr<const ReadCall> call;
        Json served;
        const Answer answer = Answered([&] {
            if (auto plain = Plain(request.Method, request.Path())) return std::move(*plain);
            call = std::make_shared<const ReadCall>(Read(request.Path(), request.Body));
            // Kept beside the printed answer so that the hold can be decided from the JSON without
            // parsing the body again.
            served = Run(*call);
            return served;
        });
        Response response = Response::Json(answer.Body, answer.Status);
        // A poll that asks to wait, and finds nothing yet, is answered once there is something, or when the wait is
        // over: an idle client then asks a few times a minute rather than several times a second. It is asked again
        // as it was read.
        const auto held = [](const ReadCall& asked, const Answer& answered, const Json& result) {
            return answered.Status == 200 ? HoldFor(asked.Arguments, asked.Operation, result)
                                          : std::chrono::milliseconds();
        };
        if (const auto hold = call ? held(*call, answer, served) : std::chrono::milliseconds(); hold.count() > 0) {
            response.Delay = hold;
            // The shared pointer keeps the call alive after this handler has returned. Its token
            // was proven once and is not read again.
            response.Awaited = [this, call, held]() -> std::optional<Response> {
                Json result;
                Answer again = Answered([&] { return result = Run(*call); });
                // Nothing is returned while there are still no events. A refusal or a failure has
                // no hold, so it ends the wait at once.
                if (held(*call, again, result).count() > 0) return std::nullopt;
                return Response::Json(std::move(again.Body), again.Status);
            };
        }
        return response;
    });
}

// Never holds: an events poll that asks to wait gets its empty list immediately.
PlatformBackend::Answer PlatformBackend::Handle(std::string_view method, std::string_view path, std::string_view body) {
    return Answered([&] {
        if (auto plain = Plain(method, path)) return std::move(*plain);
        return Run(Read(path, body));
    });
}

std::optional<Json> PlatformBackend::Plain(std::string_view method, std::string_view path) {
    // Compares the raw text, while the router ignores empty segments: "/platform" without its last
    // slash reaches this handler and gets the 404 here.
    if (!path.starts_with(PATH_PREFIX)) throw Refusal(404, "There is no such operation.");
    // The platform's own address answers a plain look, as the client's reachability probe of it asks.
    if (method == "GET" && path == PATH_PREFIX) return Json{{"service", "platform"}};
    // The address is checked first, so a GET of "/platform/events" gets this 405, but a GET
    // outside the prefix gets the 404.
    if (method != "POST") throw Refusal(405, "Every operation is a POST.");
    return std::nullopt;
}

PlatformBackend::ReadCall PlatformBackend::Read(std::string_view path, std::string_view body) const {
    if (body.size() > MaxCallBytes) throw Refusal(413, "The call is too large.");
    // A body that is not JSON becomes null, and `value` on anything but an object throws, which
    // ends as a 400 rather than a 401.
    Json arguments = TryParseJson(body).value_or(Json());
    const String caller = PersonaOf(arguments.value("token", ""));
    if (caller.IsNull()) throw Refusal(401, "The access token is not valid.");
    // Cutting off the prefix relies on `Plain` having checked that the path starts with it; both
    // callers run it first.
    return {std::string(path.substr(PATH_PREFIX.size())), caller.Str(), std::move(arguments)};
}

// Leaves the call as it was, so that a held poll can run it repeatedly.
Json PlatformBackend::Run(const ReadCall& call) {
    return Opened().Serve(call.Operation, {call.Caller, call.Arguments});
}

// Anything thrown besides the three kinds caught here passes on to the caller.
PlatformBackend::Answer PlatformBackend::Answered(const std::function<Json()>& work) {
    try {
        return {200, PrintJson(work()).Str()};
    } catch (const Refusal& refusal) {
        Json answer{{"reason", refusal.Message()}};
        if (refusal.Code) answer["code"] = *refusal.Code;
        return {refusal.Status, PrintJson(answer).Str()};
    } catch (const Json::exception&) {
        // Covers a body that is no JSON object as well as an argument that is missing or of the
        // wrong type.
        return {400, R"({"reason":"The request is malformed."})"};
    } catch (const StoreUnavailable& error) {
        return {503, PrintJson(Json{{"reason", error.Message()}}).Str()};
    }
}

String PlatformBackend::PersonaOf(std::string_view accessToken) const {
    return Opened().Players.PersonaOf(accessToken);
}

size_t PlatformBackend::KnownAccounts() const {
    // Before `Open` the files are only looked into, and a count that cannot be had because there
    // is no store is 0.
    if (!m_services) return Accounts::KnownIn(StoreFile(), m_folder / "accounts.json").value_or(0);
    return m_services->Players.Count();
}

void PlatformBackend::SetDisplayName(const String& personaId, const String& name) {
    Opened().Players.SetDisplayName(personaId.Str(), name.Str());
}

void PlatformBackend::SetChannel(const String& channelId, const String& name, const std::vector<String>& personaIds) {
    Personas members;
    for (const String& personaId : personaIds) members.insert(personaId.Str());
    // Alliances and pairs of players alike become channels of type `Group`.
    Opened().Chat.SetChannel(channelId.Str(), name.Str(), ChannelType::Group, members, "");
}

}  // namespace Brask::DevServer
