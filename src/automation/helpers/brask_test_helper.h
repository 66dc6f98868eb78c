#pragma once

// The steps that nearly every game test needs: log a test user in through the development boot screen, create the
// account (faction, portrait, name) or skip into a known one, log out and in again, wait for the first view, close the
// standard message boxes, and make sure the player holds given amounts of items. All run on the test thread; game
// state is read and changed only inside `TAF::Call` and `TAF::PollUntil`.
//
//     void Essential::LoginBasics() {
//         BraskTestHelper::Login(false, true, "Dominion", TAFBrask::UsernamePrefix);
//         BraskTestHelper::WaitForLoginView();
//         BraskTestHelper::EnsureItemCount("command_points", 5);   // through the dev server's debug operations
//     }
//
// The launch parameter "SERVER_URL" chooses the server (host:port); without it the server the client was started
// with. "DISABLE_SSL" switches secure transport off.

#include <vector>

#include "contracts/world/camera_data.h"
#include "core/object.h"
#include "core/string.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "taf/taf.h"

namespace Brask {
class IServiceContext;
}

namespace Brask::Automation {

struct ItemWithAmountData {
    String Item;
    int64_t Amount = 0;
};

class BraskTestHelper {
public:
    BraskTestHelper() = delete;

    /// The game's services, taken at every login. Reach them only inside game-thread calls.
    static Ref<IServiceContext> Services();
    /// In place of a login's, for whatever the helpers read of a game that a test set up otherwise.
    static void SetServices(Ref<IServiceContext> services);

    static void Login(bool clearUserCache, bool skipFTUE, const String& userFactionId, const String& prefixToUse);
    /// The boot flow's notice and, on a new install, the age and terms questions, until the login page shows.
    static void AnswerFirstRunQuestions();
    static void LoginSelectFaction(bool clearUserCache, bool skipFTUE, const String& userFactionId,
                                   const String& userName, const String& prefixToUse);
    /// The first session to its end, then the name of the new player.
    static void PlayFirstSession(const String& userName, const String& userFactionId);
    static void LogoutAndLogin(const String& userName, bool clearUserCache, bool disableFTUE,
                               const String& userFactionId, const String& prefixToUse);
    /// From the game through the More menu back to the login page.
    static void Logout();
    /// Reads the tutorial and the dialogue on screen to their ends, as the game shows them to a returning player, so
    /// that the menus behind them open.
    static void ReadGuidance();
    /// Waits for the player's tasks, whose first brings its tutorial, and reads what then shows.
    static void ReadGuidanceAsTheTasksCome();
    /// Faction ("Dominion" picks the first, anything else the second), portrait and name of a new account.
    static void CreateNewAccount(const String& userName, const String& userFactionId);
    static void EnterUserName(const String& userName);
    /// The first view of the session has shown, the base is shown (from a map that the session opened with, through
    /// the base button) and its camera has come to rest.
    static void WaitForLoginView();
    /// The game has come up after a login and rests on a map with no loading screen: the base, or the galaxy map or a
    /// sector where the account's last session ended. True for the base. Consumes no report of the game.
    static bool WaitForGameView();
    /// Where the game came up elsewhere than in the base, goes there as a player does, by the HUD's base button. The
    /// caller waits for the base view.
    static void GoToBaseFromLanding();
    static void WaitUntilCameraAnimation();
    /// The prefix and then hexadecimal digits of a new identifier, 16 characters.
    static String GenerateUserName(const String& prefixToUse);
    static String GetUserDisplayName();

    static void ClickGenericMessageBoxOkay();
    static void CloseGenericMessageBox();
    static void ClickUnstyledGenericMessageBoxOkay();
    static void CloseUnstyledGenericMessageBox();
    static void ClickRememberPrefMessageBoxOkay();
    static void CloseRememberPrefMessageBox();

    static void EnsureItemCounts(const std::vector<ItemWithAmountData>& itemAmounts);
    /// At least `count`: grants what is missing and waits until the server's push has arrived.
    static void EnsureItemCount(const String& itemName, int64_t count);
    /// At most `count`.
    static void EnsureItemCountLessThan(const String& itemName, int64_t count);
    /// Game thread: the local player's count of the item.
    static int64_t GetItemCountImpl(const String& itemName);
    /// The local player's units, each with its count, read in one game-thread call.
    static std::vector<ItemWithAmountData> GetUnits();
    /// The local player's modifications, each with its count, read in one game-thread call.
    static std::vector<ItemWithAmountData> GetModifications();
    /// Game thread: the definition of that name; null when there is none.
    static Ref<EntityTemplate> GetEntityTemplate(const String& templateName);
    /// Game thread: a definition's data component `T`; null without the definition or the component.
    template <class T>
    static Ref<T> GetDataFromTemplate(const String& templateName);

    /// No temporary content resources are held any more, within 20 seconds.
    static void DetectAssetLeakage();

    /// Game thread: how many entities the entity manager's processor of type `T` follows. Throws when it has none.
    template <class T>
    static int GetProcessorEntitiesCountImpl();
    template <class T>
    static int GetProcessorEntitiesCount();
    /// Cuts the world camera to the pose (the look-at point `position`, yaw, pitch and zoom) and leaves it idle.
    static void SetUpCamera(const Vector3& position, float rotation, float tilt, float zoom);
    /// The present pose of the world camera's mode.
    static CameraData GetCurrentCameraProperties();

    /// A long test's progress line for a debug overlay, which this client does not have: it shows nowhere.
    static void SetDebugText(const String& text);

private:
    static Ref<EntityManager> GameEntityManager();
};

template <class T>
Ref<T> BraskTestHelper::GetDataFromTemplate(const String& templateName) {
    const auto definition = GetEntityTemplate(templateName);
    return definition ? definition->template Current<T>() : nullptr;
}

template <class T>
int BraskTestHelper::GetProcessorEntitiesCountImpl() {
    const auto processor = GameEntityManager()->template GetProcessor<T>();
    if (!processor) throw InvalidOperationError(TypeName<T>().Str() + " hasn't been found");
    return processor->TAF_GetEntitiesCount();
}

template <class T>
int BraskTestHelper::GetProcessorEntitiesCount() {
    return Taf::TAF::Call<int>("the entities of " + TypeName<T>(), [] { return GetProcessorEntitiesCountImpl<T>(); });
}

}  // namespace Brask::Automation
