#pragma once

#include "boot/flow/boot_step.h"

namespace Brask {

class LoadSceneOperation;
class LoadStyleDefinitionsOperation;

/// Loads the styles and then the game's UI scene, and warms the shaders meanwhile.
class UiSetupState final : public BootStep {
public:
    using BootStep::BootStep;

private:
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnLeave() override;
    template <class T>
    Ref<T> Watch(Ref<T> operation);
    void OnStyleDefinitionSuccess(const Ref<LoadStyleDefinitionsOperation>&);
    void HandleError(const Ref<OperationException>& exception);

    std::vector<Ref<OperationBase>> m_operations;
    Ref<LoadSceneOperation> m_loadUiRootSceneOperation;
    /// A failure that has not been shown yet.
    Ref<OperationException> m_exception;
};

/// Swaps the boot UI for the game's, and hands over to the navigation.
class FinalUiSetupState final : public BootStep {
public:
    /// Tears both UIs down, over a few frames.
    static Routine Destroy(Ref<BootflowState> bootflow);

    using BootStep::BootStep;

private:
    void OnEnter() override;
    void CleanUpBootflowUI();
    bool InitializeNavigationManager(Engine::SceneObject& root);
    void UiSetupDone();
};

}  // namespace Brask
