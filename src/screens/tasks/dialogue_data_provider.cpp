/*
 * Feeds the front entry of the tasks processor's ActiveDialogue queue into bound text, name and
 * avatar models, one line per advance. Initialize builds the models and makes the first advance
 * itself; later ones arrive through the subscribed action. An advance finishes in either ShowLine
 * or EndDialogue, and both set the shared showing flag before they ask the pinned task to refresh,
 * so that it can read the new value. Disposal does the same if the dialogue had not ended.
 */
#include "screens/tasks/dialogue_data_provider.h"

#include "components/definitions/tasks.h"
#include "components/enums.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/global.h"
#include "foundation/entity/entity_manager.h"
#include "processors/tasks/tasks_processor.h"
#include "services/game/guidance/guidance_providers.h"
#include "services/game/player/player_history_service.h"

namespace Brask {
namespace {

// Held through Global instead of in a member, so the static accessors work without a provider at
// hand.
struct ShowingDialogueFlag {
    bool Value = false;
};

}  // namespace

bool DialogueDataProvider::ShowingDialogue() {
    return Global<ShowingDialogueFlag, DialogueDataProvider>::Get().Value;
}

void DialogueDataProvider::SetShowingDialogue(bool showing) {
    Global<ShowingDialogueFlag, DialogueDataProvider>::Get().Value = showing;
}

void DialogueDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_taskProcessor = services.EntityManager()->GetProcessor<TasksProcessor>();
    m_dataProvidingService = services.GetProvider<IUIDataProvidingService>();
    const auto localPlayer = services.TryGetServiceProvider<ILocalPlayerService>();
    // Picks which of the two line lists AdvanceDialogue reads. Without a local player service it
    // is false, and the InsurgentEntries are shown.
    m_dominionPlayer = localPlayer && localPlayer->PlayerFaction() == "Dominion";

    const auto root = AddModel(NamedModelCollection::Create("Dialogue"));
    m_text = root->AddModel(StringModel::Create("Text", "", true));
    m_showLeftAvatar = root->AddModel(BoolModel::Create("ShowLeftAvatar"));
    m_leftAvatar = root->AddModel(Make<SimpleImageModel>("LeftAvatar"));
    m_showRightAvatar = root->AddModel(BoolModel::Create("ShowRightAvatar"));
    m_rightAvatar = root->AddModel(Make<SimpleImageModel>("RightAvatar"));
    m_showCenterAvatar = root->AddModel(BoolModel::Create("ShowCenterAvatar"));
    m_centerAvatar = root->AddModel(Make<SimpleImageModel>("CenterAvatar"));
    m_name = root->AddModel(StringModel::Create("Name", "", true));
    m_hasName = root->AddModel(BoolModel::Create("HasName"));

    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_subscriptions.Add(
        m_actionRegistry->Subscribe("AdvanceDialogue", Action(Bind(this, &DialogueDataProvider::AdvanceDialogue))));
    m_dialogueIndex = -1;
    AdvanceDialogue();
}

void DialogueDataProvider::OnDispose() {
    // A panel closed before its dialogue ended (by another screen's navigation) must not leave the flag set, or the
    // pinned task would stay shown behind every later tutorial.
    if (!m_ended && ShowingDialogue()) {
        SetShowingDialogue(false);
        RefreshPinnedTask();
    }
    BraskUIDataProviderBase::OnDispose();
}

void DialogueDataProvider::AdvanceDialogue() {
    // Keeps this object alive for the whole call: EndDialogue asks for the menu to close and then
    // still uses its members.
    const Ref<DialogueDataProvider> self(this);
    while (true) {
        if (!m_taskProcessor || m_taskProcessor->ActiveDialogue.empty()) return EndDialogue();
        ++m_dialogueIndex;
        // Copied rather than bound by reference, because the entry is erased from the queue below
        // and its HistoryEvent is read after that.
        const auto dialogue = m_taskProcessor->ActiveDialogue.front();
        const auto& lines = m_dominionPlayer ? dialogue->DominionEntries : dialogue->InsurgentEntries;
        // A null line counts as the end of the dialogue, just as running past the last one does.
        if (m_dialogueIndex < CountOf(lines) && lines[m_dialogueIndex]) {
            ShowLine(*lines[m_dialogueIndex]);
            return;
        }
        auto& queue = m_taskProcessor->ActiveDialogue;
        queue.erase(queue.begin());
        Services().GetProvider<IPlayerHistoryService>()->RecordPlayerHistoryEvent(PlayerHistoryEvent::Tutorial,
                                                                                  dialogue->HistoryEvent);
        m_dialogueIndex = -1;
        if (queue.empty()) return EndDialogue();
    }
}

void DialogueDataProvider::ShowLine(const DialogueEntryData& line) {
    m_text->SetValue(line.Text);
    m_name->SetValue(line.CharacterName);
    m_hasName->SetValue(!line.CharacterName.IsNullOrEmpty());
    m_showLeftAvatar->SetValue(!line.LeftAvatar.IsNullOrEmpty());
    m_leftAvatar->SetValue(line.LeftAvatar);
    m_showRightAvatar->SetValue(!line.RightAvatar.IsNullOrEmpty());
    m_rightAvatar->SetValue(line.RightAvatar);
    m_showCenterAvatar->SetValue(!line.CenterAvatar.IsNullOrEmpty());
    m_centerAvatar->SetValue(line.CenterAvatar);
    // Marks the dialogue as open again, so that OnDispose knows it has a flag to clear.
    m_ended = false;
    SetShowingDialogue(true);
    RefreshPinnedTask();
}

void DialogueDataProvider::EndDialogue() {
    // Set before the navigation request: if closing the menu disposes this provider during the
    // call, OnDispose skips its own clean-up and leaves the flag and the refresh to the lines
    // below.
    m_ended = true;
    Services().GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    SetShowingDialogue(false);
    RefreshPinnedTask();
}

void DialogueDataProvider::RefreshPinnedTask() {
    if (!m_dataProvidingService) return;
    if (const auto pinnedTask = m_dataProvidingService->GetDataProvider<IPinnedTaskDataProvider>()) {
        pinnedTask->RefreshVisibility();
    }
}

}  // namespace Brask
