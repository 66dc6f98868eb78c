/*
 * Sends log calls to one shared logger, which `Initialize` sets. While there is none, messages go
 * to the engine's log instead, so logging works before start-up is done. Assertions have no such
 * fallback and do nothing without a logger.
 */
#include "ui/presentation/log_proxy.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/scene/scene_object.h"

namespace Brask::LogProxy {
namespace {

using Context = IUICoreLogger::Context;

// Returns a reference, so that `Initialize` can replace the shared logger; passing null brings the
// engine's log back.
Ref<IUICoreLogger>& Logger() {
    return Global<Ref<IUICoreLogger>>::Get();
}

void WriteToEngine(LogType type, std::string_view message, const Context& context) {
    // With a context, its path follows the message in parentheses.
    EngineLog::Write(type, context ? fmt::format("{} ({})", message, context->Path()) : std::string(message));
}

}  // namespace

void Initialize(Ref<IUICoreLogger> logger) {
    Logger() = std::move(logger);
}

void LogError(std::string_view message, const Context& context) {
    Logger() ? Logger()->LogError(message, context) : WriteToEngine(LogType::Error, message, context);
}

void LogWarning(std::string_view message, const Context& context) {
    Logger() ? Logger()->LogWarning(message, context) : WriteToEngine(LogType::Warning, message, context);
}

void LogInfo(std::string_view message, const Context& context) {
    Logger() ? Logger()->LogInfo(message, context) : WriteToEngine(LogType::Log, message, context);
}

void LogVerbose(std::string_view message, const Context& context) {
    // The engine's log gets verbose messages with the same type as information.
    Logger() ? Logger()->LogVerbose(message, context) : WriteToEngine(LogType::Log, message, context);
}

void AssertIsTrue(bool condition, std::string_view message) {
    if (Logger()) Logger()->AssertIsTrue(condition, message);
}

void AssertIsFalse(bool condition, std::string_view message) {
    if (Logger()) Logger()->AssertIsFalse(condition, message);
}

void LogException(const std::exception& exception, std::string_view message) {
    // The fallback writes the exception alone, without the message.
    Logger() ? Logger()->LogException(exception, message) : EngineLog::Exception(exception);
}

}  // namespace Brask::LogProxy
