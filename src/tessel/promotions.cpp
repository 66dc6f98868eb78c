// A promotion engine that answers every player alike, from "promotions.json". An action may cap how often a player
// takes it up ("maxConversions"): one bought that often is no longer served on this device, also after a restart.

#include <map>

#include "core/files.h"
#include "core/json.h"
#include "tessel/entry_table.h"
#include "tessel/settings.h"
#include "tessel/tracking.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

constexpr int32_t EVENT_FINISHED = 2;

/// One action of a trigger.
struct Promotion final : Object {
    String TriggerId;
    String Id;
    String Type;
    String SubType;
    String RawData;
    int64_t MaxConversions = 0;  ///< 0 for no cap.
};

/// The answer for one trigger.
struct Trigger final : Object {
    String Id;
    std::vector<Ref<Object>> Actions;
};

using TriggerReply = Reply<Handle, Handle>;
using LoadReply = Reply<Handle, Handle>;
using RunReply = Reply<Handle, int32_t, Handle>;

/// A trigger that the file does not name has no actions.
Failure ReadActions(Trigger& trigger) {
    try {
        const Json file = ParseJson(ReadTextFile(Settings::Current().ContentFolder / "promotions.json"));
        for (const Json& json : file.at("triggers").value(trigger.Id.Str(), Json::array())) {
            const auto action = Make<Promotion>();
            action->TriggerId = trigger.Id;
            json.at("actionid").get_to(action->Id);
            json.at("type").get_to(action->Type);
            json.at("subtype").get_to(action->SubType);
            action->MaxConversions = json.value("maxConversions", int64_t{0});
            action->RawData = PrintJson(json);
            trigger.Actions.push_back(action);
        }
        return nullptr;
    } catch (const std::exception& error) {
        return Fail(SdkError::NotAvailable, fmt::format("The promotions cannot be read: {}", error.what()));
    }
}

void Track(Tracking& tracking, std::string_view status, Handle handle);

/// Hands actions to the game's providers, and their answers back to whoever asked.
class Promotions {
public:
    struct Provider {
        ProviderFunction Load = nullptr;
        ProviderFunction Run = nullptr;
        std::shared_ptr<HeldData> Data;
    };

    explicit Promotions(Runtime& runtime)
        : m_runtime(runtime), m_conversionsFile(runtime.Folder() / "conversions.json") {
        try {
            if (FileExists(m_conversionsFile)) ParseJson(ReadTextFile(m_conversionsFile)).get_to(m_conversions);
        } catch (const std::exception&) {
            m_conversions.clear();  // A count that cannot be read caps nothing.
        }
    }

    void Register(const String& type, const String& subType, Provider provider) {
        m_providers.Set(KeyOf(type, subType), std::move(provider));
    }

    void Request(const std::vector<String>& triggerIds, const TriggerReply& reply) {
        for (const String& id : triggerIds) {
            m_runtime.Post([this, id, reply] {
                const auto trigger = Make<Trigger>();
                trigger->Id = id;
                const Failure failure = ReadActions(*trigger);
                std::erase_if(trigger->Actions,
                              [&](const Ref<Object>& action) { return IsUsedUp(action.As<Promotion>()); });
                reply(Publish(trigger), Publish(failure));
            });
        }
    }

    void Load(Handle action, const LoadReply& reply) {
        Ask(&Provider::Load, action, [reply](Handle loaded, int32_t, Handle error) { reply(loaded, error); });
    }

    void Run(Handle action, const RunReply& reply) { Ask(&Provider::Run, action, reply); }

    /// The player took the action up: counted, and told to tracking.
    void Convert(Handle handle) {
        const auto action = Resolve(handle).As<Promotion>();
        if (!action) return;
        Track(m_runtime.Get<Tracking>(), "conversion", handle);
        ++m_conversions[KeyOf(action->TriggerId, action->Id).Str()];
        WriteFile(m_conversionsFile, PrintJson(Json(m_conversions)));
    }

    void Answer(void* continuation, int32_t event, const Failure& failure) {
        if (const Question* question = m_questions.Find(continuation)) {
            m_runtime.Post([question = *question, event, failure] {
                question.OnAnswer(Publish(question.Action), event, Publish(failure));
            });
        }
        if (event == EVENT_FINISHED) m_questions.Remove(continuation);
    }

private:
    using AnswerHandler = std::function<void(Handle action, int32_t event, Handle error)>;

    struct Question {
        Ref<Promotion> Action;
        AnswerHandler OnAnswer;
    };

    static String KeyOf(const String& type, const String& subType) { return type + '/' + subType; }

    bool IsUsedUp(const Ref<Promotion>& action) const {
        if (!action || action->MaxConversions <= 0) return false;
        const auto found = m_conversions.find(KeyOf(action->TriggerId, action->Id).Str());
        return found != m_conversions.end() && found->second >= action->MaxConversions;
    }

    void Ask(ProviderFunction Provider::* function, Handle handle, AnswerHandler onAnswer) {
        const auto action = Resolve(handle).As<Promotion>();
        void* continuation = NewToken();
        m_questions.Add(continuation, {action, std::move(onAnswer)});
        const Provider* provider = action ? m_providers.Find(KeyOf(action->Type, action->SubType)) : nullptr;
        if (!provider) {
            return Answer(continuation, EVENT_FINISHED, Fail(SdkError::NotAvailable, "The action has no provider."));
        }
        m_runtime.Post([provider = *provider, function, action, continuation] {
            (provider.*function)(Publish(action), provider.Data->Get(), continuation);
        });
    }

    Runtime& m_runtime;
    Map<String, Provider> m_providers;
    Map<void*, Question> m_questions;  ///< By continuation, until the provider's last answer.
    Path m_conversionsFile;
    std::map<std::string, int64_t> m_conversions;  ///< By trigger and action, how often each was taken up.
};

void Track(Tracking& tracking, std::string_view status, Handle handle) {
    if (const auto action = Resolve(handle).As<Promotion>()) {
        tracking.Log("promotion", {{"status", status}, {"trigger", action->TriggerId}, {"action", action->Id}});
    }
}

void AddProviderEntries(EntryTable& table) {
    table.AddFor<Promotions>(TesselBridge_PennantService_RegisterProvider,
                             [](Promotions& promotions, Text type, Text subType, ProviderFunction load,
                                CallbackData data, ProviderFunction run, CallbackData /*the same again*/) {
                                 promotions.Register(type, subType, {load, run, std::make_shared<HeldData>(data)});
                             });
    table.AddEnding<Promotions>(TesselBridge_PennantActionProvider_CallLoadCallback,
                                [](Promotions& promotions, Handle error, void* continuation) {
                                    promotions.Answer(continuation, EVENT_FINISHED, Resolve(error).As<ErrorObject>());
                                });
    table.AddEnding<Promotions>(TesselBridge_PennantActionProvider_CallRunCallback,
                                [](Promotions& promotions, uint32_t event, Handle error, void* continuation) {
                                    promotions.Answer(continuation, static_cast<int32_t>(event),
                                                      Resolve(error).As<ErrorObject>());
                                });
    table.AddFor<Tracking>(TesselBridge_PennantActionProvider_TrackRun,
                           [](Tracking& tracking, Handle action) { Track(tracking, "run", action); });
    table.AddFor<Tracking>(TesselBridge_PennantActionProvider_TrackInteraction,
                           [](Tracking& tracking, Handle action) { Track(tracking, "interaction", action); });
    table.AddFor<Promotions>(TesselBridge_PennantActionProvider_TrackConversion,
                             [](Promotions& promotions, Handle action) { promotions.Convert(action); });
}

}  // namespace

void AddPromotionEntries(EntryTable& table) {
    table.Add(TesselBridge_PennantService_SetEnvironment, [](Text) {});  // The one file serves them all.
    table.AddFor<Promotions>(TesselBridge_PennantService_RequestTriggers,
                             [](Promotions& promotions, TextArray ids, TesselBridge_Map gameVariables,
                                const AssetResolution*, int32_t, ObjectFn done, CallbackData data) {
                                 TakeMap(gameVariables);
                                 promotions.Request(TakeTexts(ids), {done, data});
                             });
    table.AddGetter<&Trigger::Id>(TesselBridge_PennantTrigger_getTriggerId);
    table.AddGetter<&Trigger::Actions>(TesselBridge_PennantTrigger_getActions);
    table.AddDispose(TesselBridge_PennantTrigger_Dispose);

    table.AddGetter<&Promotion::RawData>(TesselBridge_PennantAction_getRawData);
    table.AddGetter<&Promotion::TriggerId>(TesselBridge_PennantAction_getTriggerId);
    table.AddGetter<&Promotion::Id>(TesselBridge_PennantAction_getActionId);
    table.AddGetter<&Promotion::Type>(TesselBridge_PennantAction_getType);
    table.AddGetter<&Promotion::SubType>(TesselBridge_PennantAction_getSubType);
    table.AddFor<Promotions>(TesselBridge_PennantAction_Load,
                             [](Promotions& promotions, Handle action, auto done, CallbackData data) {
                                 promotions.Load(action, {done, data});
                             });
    table.AddFor<Promotions>(TesselBridge_PennantAction_Run,
                             [](Promotions& promotions, Handle action, auto onEvent, CallbackData data) {
                                 promotions.Run(action, {onEvent, data});
                             });
    table.AddDispose(TesselBridge_PennantAction_Dispose);
    AddProviderEntries(table);
}

}  // namespace Brask::Tessel
