#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/files.h"
#include "core/json.h"

namespace Brask::DevServer {

class Router;

/// The server side of the SDK's desktop stand-in: e-mail sign-in, chat and friends. tessel/platform_protocol.h has the
/// protocol. It takes no locks: use it on the server's thread.
class PlatformBackend {
public:
    struct Answer {
        int Status = 200;
        std::string Body;  ///< A JSON object.
    };

    /// Stands in for the e-mail that would carry a sign-in code.
    using CodeSender = std::function<void(const String& email, const String& code)>;

    /// Keeps its state in `folder`, and throws when what is there cannot be read. Unless `opensNow`, it reads its
    /// store only at `Open`, so that a server checks its other stores before it carries this one over to the schema
    /// of today.
    PlatformBackend(const Path& folder, CodeSender sendCode, bool opensNow = true);
    ~PlatformBackend();
    /// Opens the store, unless it is open; throws as the constructor does.
    void Open();
    /// Where it keeps its store.
    Path StoreFile() const;

    /// Serves "/platform/" on `router`, which must not be used once this is gone.
    void Mount(Router& router);
    Answer Handle(std::string_view method, std::string_view path, std::string_view body);

    // For the game server.

    /// The persona that an SDK access token proves; null for a text that cannot be a token.
    String PersonaOf(std::string_view accessToken) const;
    /// How many accounts the platform knows: a game store that is missing or empty beside them was lost. Before
    /// `Open`, what its store would hold once opened, read without writing.
    size_t KnownAccounts() const;
    /// The name that a persona has in friend lists and on messages.
    void SetDisplayName(const String& personaId, const String& name);
    /// The world room that a persona's player talks in, or nothing for a persona with no player in the game: only
    /// players join world rooms, each its faction's, and open chats; only they and the platform's accounts change
    /// friend lists, with each other, and have events kept. Unset, anybody may join any world room and befriend
    /// anybody.
    using WorldRoomFinder = std::function<std::optional<std::string>(const std::string& personaId)>;
    void SetWorldRoomOf(WorldRoomFinder finder);
    const WorldRoomFinder& WorldRoomOf() const { return m_worldRoomOf; }
    /// Makes a chat channel for an alliance or a pair of players, or sets the name and members of the one with this
    /// id. Those who are new in it hear of it as an invitation.
    void SetChannel(const String& channelId, const String& name, const std::vector<String>& personaIds);

private:
    struct Services;
    struct ReadCall;

    /// What a look at the platform's own address gets, or nothing for a call; throws `Refusal` for anything else.
    static std::optional<Json> Plain(std::string_view method, std::string_view path);
    /// Reads a call and proves its caller; throws `Refusal` for a body past the bound or a token that is no caller's.
    ReadCall Read(std::string_view path, std::string_view body) const;
    /// What the call gets; throws `Refusal`.
    Json Run(const ReadCall& call);
    /// What `work` returns as a 200 answer, or what its refusal or failure gets.
    static Answer Answered(const std::function<Json()>& work);

    Services& Opened() const;
    /// Tells the chat and the friend lists who plays the game that the platform serves.
    static void Serve(Services& services, const WorldRoomFinder& finder);

    Path m_folder;
    CodeSender m_sendCode;
    WorldRoomFinder m_worldRoomOf;
    std::unique_ptr<Services> m_services;
};

}  // namespace Brask::DevServer
