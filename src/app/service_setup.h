#pragma once

#include "core/object.h"

namespace Brask {

class ApplicationState;
class DataProcessorCollection;
class IServiceContext;

/// Fills the state's registry with every service that lives as long as the application.
void SetUpServices(ApplicationState& state);

/// The processors that live as long as the application, not yet initialized.
Ref<DataProcessorCollection> CreateApplicationProcessors(IServiceContext& services);

}  // namespace Brask
