#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/primitive_models.h"

namespace Brask {

class SimpleImageModel;

/// The introduction before the first session: header texts, dialogue lines and pauses from the shared constants, then
/// the faction choice, whose pick makes the first-session account.
class FTUEIntroDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void AdvanceTutorial();
    void OnDispose() override;
    void OnUpdate();
    void PlayNextStep();
    void StartFactionSelect();
    void PickFaction(const char* faction);
    void ShowOnly(bool header, bool left, bool right);

    Ref<StringModel> m_selectedFaction;
    Ref<StringModel> m_headerModel;
    Ref<StringModel> m_nameModel;
    Ref<StringModel> m_dialogueModel;
    Ref<SimpleImageModel> m_leftAvatarModel;
    Ref<SimpleImageModel> m_rightAvatarModel;
    Ref<BoolModel> m_showHeader;
    Ref<BoolModel> m_showLeftDialogue;
    Ref<BoolModel> m_showRightDialogue;
    Ref<BoolModel> m_showFactionSelect;
    std::vector<Ref<FTUEIntroStepData>> m_steps;
    int m_currentStep = -1;
    /// Seconds until the next step plays by itself; 0 or less for none.
    float m_delay = 0;
};

}  // namespace Brask
