// Every text that a player sets and the server keeps is bounded: by the content's name limitations where it has them,
// else by a limit of the server's own. A text at its limit is taken, one past it refused with the outcome the client
// shows, and the client's forms keep to the same limits.

#include <gmock/gmock.h>

#include "components/definitions/constants.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/commander_orders.h"
#include "engine/assets/asset_bundle.h"
#include "engine/assets/resources.h"
#include "player_fixture.h"
#include "services/game/settings/shared_constants_service.h"
#include "tessel/platform_protocol.h"

namespace Brask::DevServer {
namespace {

class TextLimitsTest : public DevServerPlayerTest {
protected:
    Response Call(std::string method, std::string target, const Json& body) {
        return m_server->Routes().Answer({std::move(method),
                                          std::move(target),
                                          {{"Authorization", m_session->Id.Str()}},
                                          PrintJson(body).Str(),
                                          {}});
    }
    Response SignUp(const std::string& name, const std::string& avatar = "", const std::string& locale = "") {
        const Json request{{"DisplayName", name},
                           {"BraskSecret", "secret of " + name},
                           {"Faction", "Dominion"},
                           {"Avatar", avatar},
                           {"Locale", locale}};
        return m_server->Routes().Answer({"POST", "/player/kivo", {}, PrintJson(request).Str(), {}});
    }
};

/// A text of `length` characters, two bytes each in UTF-8, where the text may be any.
std::string Wide(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += "\xc3\xa9";  // é
    return text;
}

TEST_F(TextLimitsTest, EveryTextAPlayerSetsIsTakenAtItsLimitAndRefusedOnePastIt) {
    // A founded alliance's description may be changed by its founder, who founds one only once.
    const auto found = [&](const std::string& tag, const std::string& description) {
        return ParseJson(Call("PUT", "/alliance/v2/create", {{"DisplayName", tag}, {"Description", description}}).Body)
            .at("AllianceCreationOutcome")
            .get<std::string>();
    };
    const auto describe = [&](const std::string& description) {
        const std::string id = m_game->Live().FindPlayer(m_session->PlayerId.Str())->Alliance.Str();
        return ParseJson(Call("GET", "/alliance/updateAlliance/" + id, {{"Description", description}}).Body)
            .at("UpdateAllianceOutcome")
            .get<std::string>();
    };
    const auto chat = [&](const std::string& text) {
        m_platform.Handle("POST", "/platform/chat/joinWorld",
                          PrintJson(Json{{"token", Token}, {"name", "Dominion"}}).Str());
        return m_platform
            .Handle("POST", "/platform/chat/send",
                    PrintJson(Json{{"token", Token}, {"channel", "world:Dominion"}, {"text", text}}).Str())
            .Status;
    };
    const auto signUp = [&](const std::string& name, const std::string& avatar, const std::string& locale) {
        const Response answer = SignUp(name, avatar, locale);
        return answer.Status == 200 ? ParseJson(answer.Body).at("SessionCreationOutcome").get<std::string>()
                                    : std::to_string(answer.Status);
    };
    // Another player of the world founds the alliances whose tags are tried.
    m_game->Live().AddPlayer("b", "Dominion", "b", "");
    const auto tag = [&](const char* name) {
        CreateAllianceRequestData request;
        request.DisplayName = name;
        return EnumName(m_game->AlliancesOf("b").Create(request)->AllianceCreationOutcome).Str();
    };

    // A report to the support desk, which the server keeps for its tests: its query and its body.
    const auto report = [&](size_t bytes) {
        const std::string target = "/desk/event/petition?reason=spam";
        return std::to_string(
            m_server->Routes().Answer({"POST", target, {}, std::string(bytes - target.size(), 'r'), {}}).Status);
    };

    struct Case {
        const char* Text;
        std::function<std::string()> AtLimit;
        std::string Taken;
        std::function<std::string()> PastLimit;
        std::string Refused;
    };
    const size_t description = AllianceOrders::MaxDescriptionLength;
    const size_t message = Tessel::Platform::MAX_MESSAGE_CHARACTERS;
    const Case cases[] = {
        // The content's name limitations: 3 to 16 letters, digits and _ for a player, 4 of capitals, digits and _
        // for an alliance's tag.
        {"a player's name", [&] { return signUp(std::string(16, 'n'), "", ""); }, "Success",
         [&] { return signUp(std::string(17, 'm'), "", ""); }, "InvalidPlayerName"},
        {"a player's name, shortest", [&] { return signUp("abc", "", ""); }, "Success",
         [&] { return signUp("ab", "", ""); }, "InvalidPlayerName"},
        {"a player's avatar", [&] { return signUp("Avatar1", std::string(64, 'v'), ""); }, "Success",
         [&] { return signUp("Avatar2", std::string(65, 'v'), ""); }, "400"},
        {"a player's locale", [&] { return signUp("Locale1", "", std::string(16, 'l')); }, "Success",
         [&] { return signUp("Locale2", "", std::string(17, 'l')); }, "400"},
        {"an alliance's tag", [&] { return tag("BBBB"); }, "Success",
         [&] { return tag("BBBBB") + " " + tag("BBB") + " " + tag("bbbb"); }, "InvalidName InvalidName InvalidName"},
        {"an alliance's description, at founding", [&] { return found("KEST", Wide(description)); }, "Success",
         [&] { return found("OTHR", Wide(description + 1)); }, "BlacklistedDescription"},
        {"an alliance's description, changed", [&] { return describe(Wide(description)); }, "Success",
         [&] { return describe(Wide(description + 1)); }, "BlacklistedDescription"},
        {"a report to the support desk", [&] { return report(64 << 10); }, "200",
         [&] { return report((64 << 10) + 1); }, "413"},
        {"a chat line", [&] { return std::to_string(chat(Wide(message))); }, "200",
         [&] { return std::to_string(chat(Wide(message + 1))); }, "400"},
    };
    // One past the limit first, so that a refusal is seen to change nothing that the text at the limit then needs.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Text);
        EXPECT_EQ(each.PastLimit(), each.Refused) << "past the limit";
        EXPECT_EQ(each.AtLimit(), each.Taken) << "at the limit";
    }
    // What was refused was not kept.
    EXPECT_EQ(m_game->Alliances().All().size(), 2u);
    const auto mine = m_game->Alliances().OfPlayer(m_session->PlayerId.Str());
    ASSERT_TRUE(mine);
    EXPECT_EQ(Utf16Length(mine->Description), description);
    EXPECT_FALSE(m_game->Accounts().IsNameTaken(std::string(17, 'm')));
}

/// The `CharacterLimit` of the input field `field` of a packed scene.
int CharacterLimitOf(const std::string& bundle, const std::string& scene, const std::string& field) {
    const Path folder = Engine::Resources::Folder() / "../server/Android";
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (!file.path().filename().string().starts_with(bundle + "_")) continue;
        const auto opened = Engine::AssetBundle::LoadFromFile(file.path());
        const auto document = opened ? opened->FindScene(scene) : std::nullopt;
        if (opened) opened->Unload();
        if (!document) break;
        std::function<std::optional<int>(const Json&)> find = [&](const Json& objects) -> std::optional<int> {
            for (const Json& object : objects) {
                if (object.value("name", "") == field) {
                    for (const Json& component : object.at("components")) {
                        if (component.at("type") == "InputField")
                            return component.at("fields").value("CharacterLimit", 0);
                    }
                }
                if (const auto found = find(object.value("children", Json::array()))) return found;
            }
            return std::nullopt;
        };
        if (const auto limit = find(document->Content->at("objects"))) return *limit;
        break;
    }
    ADD_FAILURE() << "no field " << field << " in " << bundle << "/" << scene;
    return -1;
}

// The client's forms let a player type no more than the server takes: the names by the content's name limitations,
// the rest by the server's own limits. (The alliance form takes any tag, to say which of the same name limitations it
// breaks, and sends none that breaks one.)
TEST_F(TextLimitsTest, TheClientsFormsKeepToTheServersLimits) {
    const auto limits = m_game->Live().Services().GetProvider<ISharedConstantsService>()->NameLimitationsSettings();
    ASSERT_TRUE(limits);
    struct Form {
        const char* Bundle;
        const char* Scene;
        const char* Field;
        int Limit;
    };
    const Form forms[] = {
        {"ui_root", "PlayerNameSelectMenu", "InputField", limits->PlayerNameMaxLength},
        {"world_screens", "NameChangeMenu", "NameField", limits->PlayerNameMaxLength},
        {"alliance_screens", "AllianceCreateEditMenu", "AllianceDescriptionInputFieldCreate_VISBOUND",
         static_cast<int>(AllianceOrders::MaxDescriptionLength)},
        {"chat_screens", "ChatMenu", "MessageField", static_cast<int>(Tessel::Platform::MAX_MESSAGE_CHARACTERS)},
        {"fleet_screens", "RecruitCommanderMenu", "NameField", static_cast<int>(CommanderOrders::MaxNameLength)},
        {"ui_root", "LoginEmailInputMenu", "Email", 254},
        {"ui_root", "LoginAuthenticationMenu", "Email", 254},
    };
    for (const Form& form : forms) {
        EXPECT_EQ(CharacterLimitOf(form.Bundle, form.Scene, form.Field), form.Limit)
            << form.Bundle << "/" << form.Scene << "/" << form.Field;
    }
}

}  // namespace
}  // namespace Brask::DevServer
