#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class IUIActionRegistry;
class TasksProcessor;

/// Shows the dialogues that tasks queue, one line at a time, and records each as read at its end. Its panel group
/// makes it when the tasks processor asks for "open_dialogue".
class DialogueDataProvider final : public BraskUIDataProviderBase {
public:
    /// Whether a dialogue line is on screen; the pinned task hides behind tutorials unless one is.
    static bool ShowingDialogue();
    static void SetShowingDialogue(bool showing);

    void Initialize(IServiceContext& services) override;

    /// Shows the next line, going on to the next queued dialogue, and closes the panel when none is left. Also the
    /// action "AdvanceDialogue".
    void AdvanceDialogue();

private:
    void OnDispose() override;
    void ShowLine(const DialogueEntryData& line);
    void EndDialogue();
    void RefreshPinnedTask();

    Ref<TasksProcessor> m_taskProcessor;
    Ref<IUIDataProvidingService> m_dataProvidingService;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<StringModel> m_text;
    Ref<BoolModel> m_showLeftAvatar;
    Ref<SimpleImageModel> m_leftAvatar;
    Ref<BoolModel> m_showRightAvatar;
    Ref<SimpleImageModel> m_rightAvatar;
    Ref<BoolModel> m_showCenterAvatar;
    Ref<SimpleImageModel> m_centerAvatar;
    Ref<StringModel> m_name;
    Ref<BoolModel> m_hasName;
    int m_dialogueIndex = -1;
    bool m_dominionPlayer = false;
    bool m_ended = false;
};

}  // namespace Brask
