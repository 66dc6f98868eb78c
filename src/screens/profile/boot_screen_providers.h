#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/bounded_number_model.h"

namespace Brask {

/// Backs the age entry of the boot flow. Its button stays off until the age was changed.
class CoppaSetupDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr int MIN_AGE = 1;
    static constexpr int MAX_AGE = 99;

    void Initialize(IServiceContext& services) override;

private:
    void OnAgeModified(const Ref<BoundedNumberModel>&);
    /// "Modify" from the age field, with the text as it is being typed.
    void OnAgeTyped(const Values& parameters);
    void OnSubmit();

    Ref<BoundedNumberModel> m_Age = Add<BoundedNumberModel>("CoppaAge", MIN_AGE, MAX_AGE, MIN_AGE);
    Ref<BoolModel> m_hasAgeBeenModified = Add<BoolModel>("CoppaAgeHasBeenModified");
};

/// Backs the terms of service. The panel changes the model by itself.
class LoginTermsOfServiceDataProvider final : public BraskUIDataProviderBase {
private:
    Ref<BoolModel> m_tosScrolledModel = Add<BoolModel>("TOSScrolledToEnd");
};

}  // namespace Brask
