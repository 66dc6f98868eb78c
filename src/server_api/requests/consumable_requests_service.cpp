/*
 * Decides whether a consumable can be used and sends the request to use it. CanUseConsumable runs
 * two local checks, on parameters and then on the target, and the first refusal found gives the
 * reason. UseConsumable does not run these checks itself, so a caller who wants them must call
 * CanUseConsumable first. Its overload with simple callbacks wraps them and passes the work to the
 * overload that talks to the endpoint.
 */
#include "server_api/requests/consumable_requests_service.h"

#include "components/definitions/items.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/requests/outcomes.h"

namespace Brask {
namespace {

constexpr const char* WrongContext = "txt_store_cant_use_item_in_this_context";
// Text ids, not finished text. CanUseConsumable translates its refusal, but the error callback of
// UseConsumable receives this id as it stands.
constexpr const char* UnknownError = "txt_consumable_unknown_error_body";

/// By `RushType`.
constexpr std::array MissingRushType = {
    "txt_store_cant_use_item_upgrading_building_not_selected",
    "txt_store_cant_use_item_operation_in_progress_not_selected",
    "txt_store_cant_use_item_ship_construction_not_selected",
    "txt_store_cant_use_item_research_in_progress_not_selected",
    "txt_store_cant_use_item_ship_repair_not_selected",
    "txt_store_cant_use_item_fleet_not_selected",
};
/// By `ConsumableTargetEntityType`, like `TargetLabels`.
constexpr std::array MissingTarget = {
    "txt_store_cant_use_item_commander_not_selected", "txt_store_cant_use_item_fleet_not_selected",
    "txt_store_cant_use_item_alliance_not_selected",  "txt_store_cant_use_item_space_node_not_selected",
    "txt_store_cant_use_item_building_not_selected",  "txt_store_cant_use_item_operation_not_selected",
};
// The order has to follow the enum's values, since TextFor uses the value as the index. A new enum
// value needs an entry at the same position in both target tables, or it gets the fallback.
constexpr std::array TargetLabels = {
    "txt_commander_label",  "txt_fleet_label",    "txt_alliance_label",
    "txt_space_node_label", "txt_building_label", "txt_operation_label",
};

template <class Enum>
const char* TextFor(std::span<const char* const> texts, Enum value, const char* fallback) {
    // The cast turns a negative value into a very large index, so one comparison guards both ends.
    // With six texts, 5 gives the last one and 6 gives the fallback.
    const auto index = static_cast<size_t>(value);
    return index < texts.size() ? texts[index] : fallback;
}

/// The id of the refusal, or null.
const char* CheckForRequiredParameters(const ConsumableData& consumable, const Map<String, String>& parameters) {
    if (consumable.SkipParamCheck) return nullptr;
    for (const String& name : consumable.RequiredParameters) {
        // Just the presence of the name is checked, not its value. The first missing parameter
        // settles the result.
        if (parameters.Contains(name)) continue;
        // A precise text is possible when there is exactly one rush type. With two or more, the
        // general text is used.
        if (name == "rushType" && consumable.Rush && consumable.Rush->AvailableRushTypes.size() == 1) {
            return TextFor(MissingRushType, consumable.Rush->AvailableRushTypes.front(), WrongContext);
        }
        return WrongContext;
    }
    return nullptr;
}

/// The id of the refusal, or null.
const char* CheckForValidTargetEntity(const ConsumableData& consumable, ConsumableTargetEntityType targetType,
                                      const EntityId& targetEntity) {
    const auto& types = consumable.TargetEntityTypes;
    // An empty list means the consumable needs no target. Otherwise the target must have both an
    // id and a listed type, so a listed type with an empty id is still refused. The refusal names
    // the type if the list has one entry and is general if it has two.
    if (types.empty() || (!targetEntity.IsEmpty() && Contains(types, targetType))) return nullptr;
    return types.size() == 1 ? TextFor(MissingTarget, types.front(), WrongContext) : WrongContext;
}

using Outcome = UseConsumableResultData::UseConsumableOutcomeEnum;

String RefusalText(const UseConsumableResultData& result) {
    switch (result.UseConsumableOutcome) {
        case Outcome::ConsumableNotOwned: return "txt_consumable_not_owned_body";
        // The message in the result wins over the general id, so the returned text may be either a
        // message or a text id.
        case Outcome::RequirementsNotMet: return result.Message.IsNullOrEmpty() ? UnknownError : result.Message;
        // Other outcomes come out as their number, so a value of 7 gives the text "7". Success is
        // handled before this function is called.
        default: return std::to_string(static_cast<int>(result.UseConsumableOutcome));
    }
}

}  // namespace

ConsumableRequestsService::ConsumableRequestsService(IServiceContext& services)
    : m_services(&services), m_localizationService(services.GetProvider<ILocalizationService>()) {}

Ref<IEntityTemplate> ConsumableRequestsService::GetConsumableByFunction(IServiceContext& services,
                                                                        FunctionalConsumableType function) {
    // Walks the item templates in the provider's order and returns the first match, or null if
    // there is none. Each call repeats the walk.
    for (const auto& item :
         services.EntityManager()->EntityTemplateProvider()->GetTemplatesWithData<ItemDefinitionData>()) {
        const auto consumable = item->Current<ItemDefinitionData>()->Consumable;
        if (!consumable || consumable->Type != ConsumableType::Functional) continue;
        // The type alone does not prove that the function data is there, so it is tested before
        // use.
        if (consumable->Function && consumable->Function->Type == function) return item;
    }
    return nullptr;
}

String ConsumableRequestsService::GetNameForEntityType(ConsumableTargetEntityType targetType) {
    // Returns a label id for the caller to translate, or an empty string for a value outside the
    // table.
    return TextFor(TargetLabels, targetType, "");
}

bool ConsumableRequestsService::CanUseConsumable(const Ref<ConsumableData>& consumable,
                                                 ConsumableTargetEntityType targetType, const EntityId& targetEntity,
                                                 const Map<String, String>& parameters, String& reason) const {
    const char* refusal = CheckForRequiredParameters(*consumable, parameters);
    if (!refusal) refusal = CheckForValidTargetEntity(*consumable, targetType, targetEntity);
    // The reason is overwritten on success as well, so text left from an earlier call does not
    // linger. The consumable itself must not be null, as it is dereferenced above.
    reason = refusal ? m_localizationService->Translate(refusal) : "";
    return !refusal;
}

void ConsumableRequestsService::UseConsumable(const String& consumableName, ConsumableTargetEntityType targetEntityType,
                                              const String& targetEntityId, const Map<String, String>& parameters,
                                              int quantity, Action successCallback,
                                              Delegate<void(const String&)> errorCallback) {
    const auto onAnswer = [successCallback, errorCallback](const Ref<UseConsumableResultData>& result) {
        // A missing result counts as a failure and is reported with the unknown-error id.
        if (result && result->UseConsumableOutcome == Outcome::Success) return successCallback();
        errorCallback(result ? RefusalText(*result) : UnknownError);
    };
    const auto onError = [errorCallback](const Ref<Engine::HttpRequest>&) { errorCallback(UnknownError); };
    // Both lambdas take an argument that the simple callbacks do not accept, so this picks the
    // overload below and does not call itself.
    UseConsumable(consumableName, targetEntityType, targetEntityId, parameters, quantity, onAnswer, onError);
}

void ConsumableRequestsService::UseConsumable(const String& consumableName, ConsumableTargetEntityType targetEntityType,
                                              const String& targetEntityId, const Map<String, String>& parameters,
                                              int quantity, AnswerCallback<UseConsumableResultData> callback,
                                              RequestCallback errorCallback) {
    const auto request = Make<UseConsumableRequestData>();
    request->Consumable = consumableName;
    request->TargetEntityId = targetEntityId;
    request->TargetEntityType = targetEntityType;
    request->Quantity = quantity;
    request->Parameters = parameters;
    // The context is locked once into a local because the call uses it twice, and it stays alive
    // until the method returns.
    const auto services = m_services.Lock();
    PlayerEndpoint::UseConsumable(*services, request, callback, errorCallback, ReportFailure(*services, errorCallback));
}

}  // namespace Brask
