#pragma once

// What a test body calls to act on the game. Every command blocks the test thread until the game thread has done it
// and answered; the game may only be read or changed inside `Call` and `PollUntil`:
//
//     void SmokeSuite::LoginBasics() {
//         TAF::LoadLevel("DevBootstrap");
//         TAF::ClickButton("Connect");                       // waits until "Connect" is active and interactable
//         TAF::SetInputField("Login/Name", "taf_player_0001");
//         TAF::PollUntil("base shown", [] { return IsBaseShown(); });
//         int64_t credits = TAF::Call<int64_t>("credits", [] { return Inventory().Credits(); });
//         {
//             auto longer = TAF::Timeout(TimeSpan::FromMinutes(5));   // for the commands of this block
//             TAF::Sleep(2);
//         }
//         TAF::TakeScreenshot("base");
//     }
//
// A command that the game cannot carry out within the command time-out (`TAFCore::Timeout`, 3 minutes at each test
// start) fails the test, as does any failure that the game side reports.

#include <concepts>
#include <functional>

#include "core/date_time.h"
#include "core/enum.h"
#include "core/error.h"
#include "core/string.h"
#include "core/value.h"
#include "core/vectors.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "taf/taf_core.h"

namespace Brask::Taf {

/// Code that a test hands to the game thread, compared by identity and described by the name it is given.
class GameCall : public IDescribed {
public:
    enum class Kind { Action, Function, Predicate };

    GameCall(Kind kind, String name, std::function<Value()> run)
        : m_kind(kind), m_name(std::move(name)), m_run(std::move(run)) {}

    Kind CallKind() const { return m_kind; }
    /// Runs on the game thread: an action gives null, a function its value, a predicate a boolean.
    Value Run() const { return m_run(); }
    String Description() const override { return m_name + "(  )"; }

private:
    Kind m_kind;
    String m_name;
    std::function<Value()> m_run;
};

/// What "_CreateComponent" creates: a component type, as a value.
class ComponentType : public IDescribed {
public:
    using Adder = std::function<Ref<Engine::Component>(Engine::SceneObject& object)>;

    ComponentType(String name, Adder add) : m_name(std::move(name)), m_add(std::move(add)) {}

    Ref<Engine::Component> AddTo(Engine::SceneObject& object) const { return m_add(object); }
    String Description() const override { return m_name; }

private:
    String m_name;
    Adder m_add;
};

class TAF {
public:
    static constexpr const char* MsgLoadLevel = "_LoadLevel";
    static constexpr const char* MsgCreateComponent = "_CreateComponent";
    static constexpr const char* MsgCall = "_Call";
    static constexpr const char* MsgPollUntil = "_PollUntil";
    static constexpr const char* MsgPauseInEditor = "_PauseInEditor";
    static constexpr const char* MsgBtnClick = "_BtnClick";
    static constexpr const char* MsgSelectDropDown = "_SelectDropDown";
    static constexpr const char* MsgSetInputField = "_SetInputField";
    static constexpr const char* MsgSetToggle = "_SetToggle";
    static constexpr const char* MsgStartPerformanceMonitor = "_StartPerformanceMonitor";
    static constexpr const char* MsgStopPerformanceMonitor = "_StopPerformanceMonitor";
    static constexpr const char* MsgReportPerformanceMonitor = "_ReportPerformanceMonitor";
    static constexpr const char* MsgSleep = "_Sleep";
    static constexpr const char* MsgGetExternalVar = "_MsgGetExternalVar";
    static constexpr const char* MsgTakeScreenshot = "_MsgTakeScreenshot";
    static constexpr const char* MsgSendFile = "_MsgSendFile";

    /// This device's place in a group of devices that share one run.
    struct DeviceGroupInfo {
        int32_t CurrentDeviceNum = 0;
        int32_t TotalDevices = 1;
    };

    /// Sets the command time-out until it is destroyed (or disposed), then puts the previous one back.
    class TimeoutImpl {
    public:
        explicit TimeoutImpl(TimeSpan timeout);
        ~TimeoutImpl() { Dispose(); }
        TimeoutImpl(const TimeoutImpl&) = delete;
        TimeoutImpl& operator=(const TimeoutImpl&) = delete;
        void Dispose();

    private:
        TimeSpan m_oldTimeout;
        bool m_isDisposed = false;
    };

    TAF() = delete;

    /// Loads the scene in place of all others.
    static void LoadLevel(const String& levelName);
    /// A new scene object of that name at `pos` with a `T` on it.
    template <std::derived_from<Engine::Component> T>
    static Ref<T> CreateComponent(const String& name, Vector3 pos = {});
    /// Runs on the game thread, which the test waits for.
    static void Call(const String& name, std::function<void()> action);
    template <class T>
    static T Call(const String& name, std::function<T()> function);
    template <class F>
        requires(!std::is_void_v<std::invoke_result_t<F>>)
    static auto Call(const String& name, F function) {
        using T = std::invoke_result_t<F>;
        return Call<T>(name, std::function<T()>(std::move(function)));
    }
    /// Evaluates the predicate once a frame on the game thread until it holds.
    static void PollUntil(const String& name, std::function<bool()> predicate);

    /// Presses the active, interactable object of that name or "/" path, once there is one.
    static void ClickButton(const String& btnName);
    /// Chooses the option of that text, in any case; with `force` adds it when there is none.
    static void SelectDropDown(const String& ctrlName, const String& value, bool force = false);
    static void SetInputField(const String& ctrlName, const String& value);
    static void SetToggle(const String& ctrlName, bool value);

    static void StartPerformanceMonitor(const String& blockName);
    static void StopPerformanceMonitor(const String& blockName);
    /// Reports the running block as it stands and leaves it running, for a test that runs until the host stops it;
    /// false when no such block runs or it has no frames yet.
    static bool ReportPerformanceMonitor(const String& blockName);
    /// Waits that long on the game side; nothing for 0 or less.
    static void Sleep(float seconds);
    /// The launch parameter's text, or null when it is not set.
    static String GetExternalVar(const String& key);
    /// As a `T`; an unset or empty parameter gives `defaultVal`, one that does not convert throws `FormatError`.
    template <class T>
    static T GetExternalVar(const String& key, T defaultVal);
    /// A screenshot, reported to the host by an "ExtFile" line.
    static void TakeScreenshot(const String& label);
    /// Reports a file to the host by an "ExtFile" line.
    static void SendFile(const String& label, const String& path);

    /// For the commands until the scope ends.
    [[nodiscard]] static TimeoutImpl Timeout(TimeSpan timeout) { return TimeoutImpl(timeout); }
    /// Asks the host to allow the running test that much longer.
    static void IncreaseTestTimeLimit(TimeSpan timeout);
    /// Reports a key and value to the host.
    static void LogMetaData(const String& key, const Value& value);
    /// From the launch parameter "TAF_DEVICE_GROUP_INFO", "2 4"; unset gives 0 of 1.
    static DeviceGroupInfo GetDeviceGroupInfo();
    /// Nothing on a device.
    static void PauseInEditor(const String&) {}
    static void FullPauseInEditor(const String&) {}
    /// A launch parameter's text as a truth, a real or a whole number of `type`, read the same on every device;
    /// text that is not of the type throws `FormatError` saying so.
    static Value ParseExternalVar(const String& text, const std::type_info& type);

private:
    /// Sends the command and waits for its answer; `operation` and `keyName` describe the filter in log lines.
    static Value RunCommand(const char* operation, const char* message, Values args, const String& keyName,
                            const Value& key, bool takeLast);
};

template <std::derived_from<Engine::Component> T>
Ref<T> TAF::CreateComponent(const String& name, Vector3 pos) {
    auto type = Make<ComponentType>(
        TypeName<T>(), [](Engine::SceneObject& object) -> Ref<Engine::Component> { return object.AddComponent<T>(); });
    Value made =
        RunCommand("CreateComponent", MsgCreateComponent, {name, Value(type), pos.x, pos.y, pos.z}, "name", name, true);
    return made.template As<Ref<T>>();
}

template <class T>
T TAF::Call(const String& name, std::function<T()> function) {
    auto call = Make<GameCall>(GameCall::Kind::Function, name,
                               [function = std::move(function)] { return Value::From(function()); });
    return RunCommand("Call", MsgCall, {Value(call)}, "func", Value(call), true).template As<T>();
}

template <class T>
T TAF::GetExternalVar(const String& key, T defaultVal) {
    String text = GetExternalVar(key);
    if (text.IsNullOrEmpty()) return defaultVal;
    if constexpr (std::is_same_v<T, String>) {
        return text;
    } else if constexpr (NamedEnum<T>) {
        auto member = ParseEnum<T>(text);
        if (!member) throw FormatError("\"" + text.Str() + "\" names no " + TypeName<T>().Str());
        return *member;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return ParseExternalVar(text, typeid(T)).template As<T>();
    } else {
        static_assert(std::is_constructible_v<T, String>, "a launch parameter converts to numbers, text and enums");
        return T(text);
    }
}

}  // namespace Brask::Taf
