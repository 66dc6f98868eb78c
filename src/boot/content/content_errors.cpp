/*
 * Builds error objects for content and boot failures and passes them to the error handler service.
 * The overloads that take services look up the handler and translate the text id, then go on to
 * the overloads that take a handler. Those end in Raise, which falls back to the engine log when
 * the handler is null.
 */
#include "boot/content/content_errors.h"

#include "contracts/ui/i_localization_service.h"
#include "core/engine_log.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"

namespace Brask {
namespace {

/// Before the content is set up there is no handler yet.
void Raise(const Ref<IErrorHandlerService>& handler, const Ref<ErrorInfo>& error) {
    // In the fallback just the description reaches the log; the error code or exception is not
    // written.
    handler ? handler->HandleError(error) : EngineLog::Error(error->Description);
}

String Translate(IServiceProvider& services, std::string_view textId) {
    return services.GetProvider<ILocalizationService>()->Translate(textId);
}

}  // namespace

void RaiseDlcError(const Ref<IErrorHandlerService>& handler, OperationErrorCode code, const String& description) {
    Raise(handler, Make<DlcErrorInfo>(code, description));
}

void RaiseDlcError(const Ref<IErrorHandlerService>& handler, const Ref<OperationException>& exception,
                   const String& description) {
    Raise(handler, Make<DlcErrorInfo>(exception, description));
}

void RaiseDlcError(IServiceProvider& services, OperationErrorCode code, std::string_view textId) {
    RaiseDlcError(services.GetProvider<IErrorHandlerService>(), code, Translate(services, textId));
}

void RaiseDlcError(IServiceProvider& services, const Ref<OperationException>& exception, std::string_view textId) {
    RaiseDlcError(services.GetProvider<IErrorHandlerService>(), exception, Translate(services, textId));
}

// Calls the handler directly, without the log fallback of Raise, so the error handler and
// localization services must both be available by then.
void RaiseBootError(IServiceProvider& services, std::string_view textId) {
    services.GetProvider<IErrorHandlerService>()->HandleError(
        Make<GenericErrorInfo>(ErrorPriority::Boot, Translate(services, textId), nullptr, true));
}

}  // namespace Brask
