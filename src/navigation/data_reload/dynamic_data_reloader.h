#pragma once

#include "contracts/navigation/hierarchical_navigation_state.h"

namespace Brask {

class FetchDataPackageManifestOperation;
class IDataPackagesService;
class ISystemStatusService;
class ITransitionCoordinatorService;

/// Brings the definitions up to date while its state loads, behind a loading screen: it asks the server for the
/// package list when told to, waits for changed packages and loads them again. The state counts as loaded only after.
class DynamicDataReloader final : public BraskStatelyBehaviour {
public:
    static constexpr const char* ActivityText = "Loading definitions";

    static void Describe(Fields<DynamicDataReloader>& fields);

    void OnStateStartLoading() override;
    void OnStateLoadingUpdate(float deltaTime) override;
    bool IsDoneLoading() override { return m_doneLoading; }
    void OnStateLeave() override;

    /// Ask the server whether a package has changed.
    bool FetchDataManifest = false;

private:
    void ShowLoading();
    void Finish();

    bool m_startedLoading = false;
    bool m_doneLoading = false;
    bool m_canCheckToLoadTemplates = false;
    bool m_showsLoading = false;
    Ref<ITransitionCoordinatorService> m_transitionCoordinatorService;
    Ref<IDataPackagesService> m_dataPackagesService;
    Ref<ISystemStatusService> m_systemStatusService;
    Ref<FetchDataPackageManifestOperation> m_fetch;
};

}  // namespace Brask
