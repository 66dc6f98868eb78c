#pragma once

#include "core/object.h"

namespace Brask {

namespace Engine {
class SceneObject;
}

/// Takes the UI framework's messages. The context, which may be null, is the object that a message is about.
class IUICoreLogger : public virtual Object {
public:
    using Context = Ref<Engine::SceneObject>;

    virtual void LogError(std::string_view message, const Context& context) = 0;
    virtual void LogWarning(std::string_view message, const Context& context) = 0;
    virtual void LogInfo(std::string_view message, const Context& context) = 0;
    virtual void LogVerbose(std::string_view message, const Context& context) = 0;
    virtual void AssertIsTrue(bool condition, std::string_view message) = 0;
    virtual void AssertIsFalse(bool condition, std::string_view message) = 0;
    virtual void LogException(const std::exception& exception, std::string_view message) = 0;
};

/// The game's logger, which drops everything.
class UiLogProxy final : public IUICoreLogger {
public:
    void LogError(std::string_view, const Context&) override {}
    void LogWarning(std::string_view, const Context&) override {}
    void LogInfo(std::string_view, const Context&) override {}
    void LogVerbose(std::string_view, const Context&) override {}
    void AssertIsTrue(bool, std::string_view) override {}
    void AssertIsFalse(bool, std::string_view) override {}
    void LogException(const std::exception&, std::string_view) override {}
};

/// How the UI framework logs: to the installed logger, or else, assertions apart, to the engine's log.
namespace LogProxy {

void Initialize(Ref<IUICoreLogger> logger);

void LogError(std::string_view message, const IUICoreLogger::Context& context = nullptr);
void LogWarning(std::string_view message, const IUICoreLogger::Context& context = nullptr);
void LogInfo(std::string_view message, const IUICoreLogger::Context& context = nullptr);
void LogVerbose(std::string_view message, const IUICoreLogger::Context& context = nullptr);
void AssertIsTrue(bool condition, std::string_view message);
void AssertIsFalse(bool condition, std::string_view message);
void LogException(const std::exception& exception, std::string_view message);

}  // namespace LogProxy
}  // namespace Brask
