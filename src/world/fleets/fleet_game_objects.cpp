/*
 * Puts a ship model under a scene node for a fleet or a fleet group, moves it and drives its
 * animator. Both controllers make one manipulator when first enabled and load the model through
 * it, which may raise AssetLoaded inside the load call. A single fleet turns its travel keys into
 * a leg, copies that into its slot in FleetFlights and is called back through BeginLeg and
 * OnFlown; a group works out its position anew in OnFrame. While a fleet is listed, its slot has
 * the newest position, which must be taken back before a leg is worked out or the slot is given
 * up.
 */
#include "world/fleets/fleet_game_objects.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/fleets.h"
#include "components/runtime/fleet_data.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/numbers.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/time/i_time_provider.h"
#include "processors/fleets/fleet_utility.h"
#include "world/fleets/fleet_flights.h"

namespace Brask {

// Hashed once at start-up, so that setting a parameter passes an int. The strings must match the
// parameter names in the animator exactly.
const int FleetGameObjectManipulator::SelectedHashCode = Engine::Animator::StringToHash("selected");
const int FleetGameObjectManipulator::RushedHashCode = Engine::Animator::StringToHash("rushed");
const int FleetGameObjectManipulator::InHoloHashCode = Engine::Animator::StringToHash("inHolo");
const int FleetGameObjectManipulator::AnimationEnabledHashCode = Engine::Animator::StringToHash("isAnimating");
const int FleetGameObjectManipulator::EnterHyperspaceHashCode = Engine::Animator::StringToHash("EnterHyperspace");
const int FleetGameObjectManipulator::ExitHyperspaceHashCode = Engine::Animator::StringToHash("ExitHyperspace");
const int FleetGameObjectManipulator::ArriveHashCode = Engine::Animator::StringToHash("Arrive");

namespace {

/// The model asset of a unit template.
String ShipAssetOf(IServiceContext& services, const String& unitTemplate) {
    const auto definition =
        services.GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase()->TryGetDefinition(unitTemplate);
    if (!definition) throw KeyNotFoundError(fmt::format("Failed to find item: {}", unitTemplate));
    const auto unit = definition->Current<UnitDefinitionData>();
    if (!unit || !unit->Unit) {
        throw InvalidOperationError(
            fmt::format("Item {0} does not have UnitDefinitionData (not actually a unit?)", unitTemplate));
    }
    return unit->Unit->PrefabName;
}

}  // namespace

FleetGameObjectManipulator::FleetGameObjectManipulator(Ref<Engine::SceneObject> shipNode,
                                                       Ref<Engine::Animator> animator, Ref<Engine::Transform> transform,
                                                       IServiceContext& services)
    : m_shipNode(shipNode),
      m_animator(animator),
      m_transform(transform),
      m_services(&services),
      m_timeProvider(services.GetProvider<ITimeProvider>()) {
    // The pose starts as the transform's own, because later writes are compared with it. Without a
    // transform it stays at zero and the identity rotation.
    if (transform) {
        m_position = transform->LocalPosition();
        m_rotation = transform->LocalRotation();
    }
}

FleetGameObjectManipulator::~FleetGameObjectManipulator() = default;

void FleetGameObjectManipulator::BeginLoadingAssets(const String& shipTemplateName, bool enableAnimationWhenDone) {
    m_enableAnimationAutomatically = enableAnimationWhenDone;
    const auto services = m_services.Lock();
    const String asset = ShipAssetOf(*services, shipTemplateName);
    // Assets are compared, not templates, so two units with one prefab share the model. The name
    // alone proves nothing: it is set before the model arrives and stays after a failed request.
    if (asset == m_fleetAsset && m_shipModel) {
        FinishLoading();
        return;
    }
    // The old request goes first, so that its handle cannot deliver the former ship after the new
    // one was asked for.
    ReleaseAssetHandle();
    CleanUpShipModel();
    m_fleetAsset = asset;
    // The handle must be stored before the subscription below, since OnAssetStatusChange ignores a
    // handle other than m_assetHandle.
    m_assetHandle = services->GetProvider<IAssetBundleManager>()->RequestAsset<Engine::SceneObject>(asset);
    // The handle calls back at once, so a loaded asset is shown inside this call.
    m_assetHandle->AddOnStatusChange(Bind(this, &FleetGameObjectManipulator::OnAssetStatusChange));
}

void FleetGameObjectManipulator::OnAssetStatusChange(const Ref<IAssetHandle>& handle) {
    // Keeps this alive to the end of the call, as a listener to AssetLoaded may drop the last
    // other reference.
    const Ref<FleetGameObjectManipulator> self(this);
    if (handle != m_assetHandle) return;
    const AssetStatus status = handle->Status();
    if (status == AssetStatus::Error) {
        ReleaseAssetHandle();
        return;
    }
    if (status != AssetStatus::Loaded) return;
    const auto shipNode = m_shipNode.Lock();
    const auto asset = handle->Asset().As<Engine::SceneObject>();
    if (!shipNode || !asset) {
        ReleaseAssetHandle();
        return;
    }
    m_shipModel = Engine::Instantiate(asset, shipNode, Engine::Keep::Local);
    m_shipModel->GetTransform()->SetLocalPosition(Vector3(0));
    m_shipModel->SetLayerRecursively(shipNode->Layer());
    // Comes before FinishLoading: a listener that starts another load there would otherwise have
    // its new request released here.
    ReleaseAssetHandle();
    FinishLoading();
}

void FleetGameObjectManipulator::FinishLoading() {
    if (m_enableAnimationAutomatically) SetAnimationEnabled(true);
    AssetLoaded.Raise();
}

void FleetGameObjectManipulator::ReleaseAssetHandle() {
    if (!m_assetHandle) return;
    // The member is emptied before the handle is told anything, so a nested call returns at the
    // first line and the handle is given back once.
    const auto handle = std::move(m_assetHandle);
    m_assetHandle = nullptr;
    handle->RemoveOnStatusChange(Bind(this, &FleetGameObjectManipulator::OnAssetStatusChange));
    if (const auto services = m_services.Lock()) {
        services->GetProvider<IAssetBundleManager>()->ReleaseAssetHandle(handle);
    }
}

void FleetGameObjectManipulator::CleanUpShipModel() {
    if (m_shipModel) Engine::Destroy(m_shipModel);
    m_shipModel = nullptr;
}

void FleetGameObjectManipulator::OnDisabled() {
    SetAnimationEnabled(false);
    ReleaseAssetHandle();
}

float FleetGameObjectManipulator::UpdateTransform(const Ref<FleetTravelData>& travel, bool& isFinalLeg) {
    // The last pose goes in as the starting value, so what the calculation leaves alone keeps its
    // value.
    Vector3 position = m_position;
    Quaternion rotation = m_rotation;
    float distance = 0;
    isFinalLeg = false;
    FleetUtility::CalculateFleetTransform(*m_services.Lock(), travel, position, rotation, distance, isFinalLeg);
    SetPosition(position, false);
    // With no distance left there is no direction to face, so the ship keeps its last heading.
    if (distance > 0) SetRotation(rotation);
    return distance;
}

void FleetGameObjectManipulator::UpdateVisualState(const Ref<FleetTravelData>& travel) {
    if (!travel || travel->PositionKeys.empty()) return;
    // The time is read once, so that the current key and the hyperspace test belong to the same
    // moment.
    const int64_t now = m_timeProvider->NowMillis();
    const auto& current = FleetUtility::GetCurrentPositionKey(travel->PositionKeys, now);
    SetIsRushed(current->Rush);
    SetIsInHolo(FleetUtility::IsDueHyperspace(travel, now) || current->Hyperspace);
}

const ITimeProvider& FleetGameObjectManipulator::TimeProvider() const {
    return *m_timeProvider;
}

int64_t FleetGameObjectManipulator::NowMillis() const {
    return m_timeProvider->NowMillis();
}

void FleetGameObjectManipulator::SetPosition(const Vector3& position, bool setEvenIfSimilar) {
    // A skipped move leaves m_position as it was, so small steps add up. With steps of 0.2 along
    // one line, the first gives a squared distance of 0.04 and is skipped; the second gives 0.16,
    // above 0.1, and is written.
    if (!setEvenIfSimilar && !IsNewPosition(position)) return;
    m_position = position;
    if (const auto transform = m_transform.Lock()) transform->SetLocalPosition(position);
}

void FleetGameObjectManipulator::SetRotation(const Quaternion& rotation) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so the
    // limit of 0.999999 skips turns below about 0.16 degrees.
    if (!IsNewRotation(rotation)) return;
    m_rotation = rotation;
    if (const auto transform = m_transform.Lock()) transform->SetLocalRotation(rotation);
}

// The transform must be the one given to the constructor: both overloads share m_rotation as the
// record of what was last written.
void FleetGameObjectManipulator::SetRotation(Engine::Transform& transform, const Quaternion& rotation) {
    if (!IsNewRotation(rotation)) return;
    m_rotation = rotation;
    transform.SetLocalRotation(rotation);
}

void FleetGameObjectManipulator::SetShipVisibility(bool visible) {
    // Without a model the request is lost, not remembered; that is why the fleet's controller sets
    // the visibility again in OnAssetLoaded.
    if (m_shipModel) m_shipModel->SetActive(visible);
}

void FleetGameObjectManipulator::SetBool(int parameter, bool value) {
    if (const auto animator = m_animator.Lock()) animator->SetBool(parameter, value);
}

void FleetGameObjectManipulator::Fire(int trigger) {
    if (const auto animator = m_animator.Lock()) animator->SetTrigger(trigger);
    // A trigger also turns the animation on, even if it was disabled before, and it stays on until
    // someone switches it off.
    SetAnimationEnabled(true);
}

void SyncAnimations(FleetGameObjectManipulator& manipulator, const Ref<FleetSectorVisualData>& visual) {
    if (!visual) return;
    if (visual->Stage == VisualStage::ExitingHyperspace) manipulator.ExitHyperspace();
    if (visual->Stage == VisualStage::EnteringHyperspace) manipulator.EnterHyperspace();
}

void FleetGameObjectController::Describe(Fields<FleetGameObjectController>& fields) {
    fields.Base<EntityListenerBehaviour>()
        .Add("ShipNode", &FleetGameObjectController::ShipNode)
        .Add("ArrivalAnimationDistance", &FleetGameObjectController::ArrivalAnimationDistance);
}

void FleetGameObjectController::OnEnabled(const Ref<RuntimeEntity>& entity) {
    m_fleetEntity = entity;
    m_travel = entity->Current<FleetTravelData>();
    m_hasPlayedArrivalAnimation = false;
    const auto summary = entity->Current<FleetSummaryData>();
    if (!summary) {
        throw InvalidOperationError(
            "Trying to create a FleetGameObjectController for an entity that does not have fleet summary data");
    }
    // The manipulator outlives a disable, and with it the model. AssetLoaded is subscribed to only
    // when it is made; doing so on each enable would call OnAssetLoaded several times per load.
    if (!m_fleetManipulator) {
        m_fleetManipulator =
            Make<FleetGameObjectManipulator>(ShipNode, GetComponent<Engine::Animator>(), GetTransform(), *Services());
        m_fleetManipulator->AssetLoaded.Add(Bind(this, &FleetGameObjectController::OnAssetLoaded));
    } else {
        m_fleetManipulator->SetAnimationEnabled(false);
    }
    m_leg = {};
    m_fleetManipulator->UpdateVisualState(entity->Current<FleetTravelData>());
    // May call OnAssetLoaded before it returns, so m_fleetEntity and the manipulator have to be
    // set by now.
    m_fleetManipulator->BeginLoadingAssets(summary->UnitToShow, true);
    SyncAnimations(*m_fleetManipulator, entity->Current<FleetSectorVisualData>());
    // A view that is already listed keeps its slot and only marks its leg as out of date; joining
    // again would list it twice.
    if (m_flightSlot >= 0) {
        FleetFlights::Instance().At(m_flightSlot).IsKnown = false;
    } else if (IsActiveAndEnabled()) {
        m_flightSlot = FleetFlights::Instance().Join(*this, *GetTransform().Get(), m_fleetManipulator->TimeProvider(),
                                                     m_fleetManipulator->Position());
    }
}

void FleetGameObjectController::OnAssetLoaded() {
    if (m_fleetManipulator && m_fleetEntity) {
        m_fleetManipulator->SetShipVisibility(m_fleetEntity->ContainsData<FleetTravelData>());
    }
}

void FleetGameObjectController::WatchedEntityModified(const Ref<RuntimeEntity>& entity) {
    m_leg = {};
    // Both copies of the leg are dropped, here and in the list, so that the next one is worked out
    // from the travel taken below.
    if (m_flightSlot >= 0) FleetFlights::Instance().At(m_flightSlot).IsKnown = false;
    m_travel = entity->Current<FleetTravelData>();
    if (!m_fleetManipulator) return;
    m_fleetManipulator->SetIsSelected(entity->ContainsData<SelectedInstanceData>());
    m_fleetManipulator->SetShipVisibility(entity->ContainsData<FleetTravelData>());
    SyncAnimations(*m_fleetManipulator, entity->CurrentAndModified<FleetSectorVisualData>());
}

void FleetGameObjectController::RefreshLeg(const Ref<FleetTravelData>& travel, int64_t now) {
    m_leg = {.IsKnown = true,
             .Travel = travel.Get(),
             .After = std::numeric_limits<int64_t>::min(),
             .Before = std::numeric_limits<int64_t>::max()};
    // Without keys the leg holds for all times with HasTravel false, so BeginLeg lists the fleet
    // as not moving.
    if (!travel || travel->PositionKeys.empty()) return;
    const auto& keys = travel->PositionKeys;
    m_leg.KeyCount = keys.size();
    m_leg.FirstKeyTime = keys.front()->Time;
    m_leg.LastKeyTime = keys.back()->Time;
    // Finds the nearest key time on each side of now. With keys at 1000, 2000 and 3000, a time of
    // 1500 gives the span 1000 to 2000, and 500 gives the lowest int64 to 1000. At exactly 2000
    // both ends become 2000, an empty span, so the leg is not reused.
    for (const auto& key : keys) {
        if (key->Time < now) m_leg.After = std::max(m_leg.After, key->Time);
        if (key->Time > now) m_leg.Before = std::min(m_leg.Before, key->Time);
        // At a key's own time the searches below give another answer than on either side of it.
        if (key->Time == now) m_leg.After = m_leg.Before = now;
    }
    m_leg.HasTravel = true;
    m_leg.IsLeaving =
        m_fleetEntity->ContainsData<FleetSectorVisualData>() && FleetUtility::IsEnteringHyperspace(travel, now);
    const auto& current = FleetUtility::GetCurrentPositionKey(keys, now);
    const auto& next = FleetUtility::GetNextPositionKey(keys, now);
    m_leg.IsRushed = current->Rush;
    m_leg.IsInHolo = FleetUtility::IsDueHyperspace(travel, now) || current->Hyperspace;
    // Set before the stationary case returns, so a fleet whose current and next key are both the
    // last one can still play its arrival.
    m_leg.IsFinalLeg = next == keys.back();
    if (next == current) {
        m_leg.IsStationary = true;
        m_leg.To = current->Position->ToVector3();
        return;
    }
    // Between sectors the ends come from the sectors' own entities, which may move: such legs are not kept.
    if (current->Position->Sector != next->Position->Sector) m_leg.After = m_leg.Before = now;
    // Both ends start at the ship's present position, which stands in for an end that the call
    // below leaves alone. BeginLeg brings that position up to date first.
    m_leg.From = m_leg.To = m_fleetManipulator->Position();
    FleetUtility::GetFromAndToPositions(*Services(), current, next, m_leg.From, m_leg.To);
    m_leg.StartTime = current->Time;
    // Subtracted as integers and only then made a float, which cannot hold each millisecond above
    // 16,777,216. Keys at 1000 and 4000 give 3000.
    m_leg.Duration = static_cast<float>(WrappingSubtract(next->Time, current->Time));
    const Vector3 delta = m_leg.To - m_leg.From;
    // A leg of no length cannot be normalized into a direction, so its heading stays empty and the
    // ship is not turned.
    if (Engine::SquaredLength(delta) > 0) m_leg.Heading = Engine::LookRotation(Engine::Normalized(delta));
}

void FleetGameObjectController::BeginLeg(int64_t now) {
    if (!m_fleetEntity || !m_fleetManipulator || m_flightSlot < 0) return;
    const Ref<FleetGameObjectController> self(this);
    auto& flights = FleetFlights::Instance();
    // FleetFlights writes the transform itself, so the manipulator's position is behind until it
    // is taken from the slot.
    m_fleetManipulator->TakePosition(flights.At(m_flightSlot).Written);
    RefreshLeg(m_travel, now);
    if (m_leg.HasTravel) {
        m_fleetManipulator->SetIsRushed(m_leg.IsRushed);
        m_fleetManipulator->SetIsInHolo(m_leg.IsInHolo);
    }
    // The slot is tested again because the animator calls may have led to Land, which sets it to
    // -1.
    if (m_flightSlot < 0) return;
    // Last, as the calls above may have moved the list.
    auto& flight = flights.At(m_flightSlot);
    flight.IsKnown = true;
    flight.After = m_leg.After;
    flight.Before = m_leg.Before;
    flight.From = m_leg.From;
    flight.To = m_leg.To;
    flight.StartTime = m_leg.StartTime;
    flight.Duration = m_leg.Duration;
    flight.Moves = m_leg.HasTravel && !m_leg.IsLeaving;
    flight.IsStationary = m_leg.IsStationary;
    flight.NeedsHeading = m_leg.Heading.has_value();
    // The played flag is reset only in OnEnabled, so the arrival plays at most once per enable,
    // even if a new travel follows.
    flight.AwaitsArrival = !m_hasPlayedArrivalAnimation && m_leg.IsFinalLeg;
    flight.ArrivalDistance = ArrivalAnimationDistance;
    flights.KeysAt(m_flightSlot) = {.Travel = m_leg.Travel,
                                    .Count = m_leg.KeyCount,
                                    .FirstTime = m_leg.FirstKeyTime,
                                    .LastTime = m_leg.LastKeyTime};
}

void FleetGameObjectController::OnFlown(bool turns, bool arrives) {
    if (!m_fleetManipulator || m_flightSlot < 0) return;
    const Ref<FleetGameObjectController> self(this);
    auto& flight = FleetFlights::Instance().At(m_flightSlot);
    if (turns) {
        flight.NeedsHeading = false;
        if (m_leg.Heading) m_fleetManipulator->SetRotation(*GetTransform().Get(), *m_leg.Heading);
    }
    if (arrives) {
        // Clearing the slot's flag stops further reports on this leg; the view's own flag keeps
        // BeginLeg from setting it again on the next.
        flight.AwaitsArrival = false;
        m_hasPlayedArrivalAnimation = true;
        m_fleetManipulator->ArriveAtPoi();
    }
}

void FleetGameObjectController::Land() {
    // Both OnDisabled and OnDestroyed come here; the second call finds -1 and does nothing.
    if (m_flightSlot < 0) return;
    auto& flights = FleetFlights::Instance();
    // Read before Leave, after which the slot is no longer this view's. A later Join then starts
    // from the position the ship really has.
    if (m_fleetManipulator) m_fleetManipulator->TakePosition(flights.At(m_flightSlot).Written);
    flights.Leave(m_flightSlot);
    m_flightSlot = -1;
}

void FleetGameObjectController::OnDisabled() {
    Land();
    if (m_fleetManipulator) m_fleetManipulator->OnDisabled();
}

void FleetGameObjectController::OnDestroyed() {
    Land();
    if (m_fleetManipulator) m_fleetManipulator->ReleaseAssetHandle();
    EntityListenerBehaviour::OnDestroyed();
}

void FleetGroupGameObjectController::Describe(Fields<FleetGroupGameObjectController>& fields) {
    fields.Base<EntityListenerBehaviour>()
        .Add("ShipNode", &FleetGroupGameObjectController::ShipNode)
        .Add("ArrivalAnimationDistance", &FleetGroupGameObjectController::ArrivalAnimationDistance);
}

void FleetGroupGameObjectController::OnEnabled(const Ref<RuntimeEntity>& entity) {
    m_fleetGroupEntity = entity;
    m_hasPlayedArrivalAnimation = false;
    const auto summary = entity->Current<FleetGroupSummaryData>();
    if (!summary) {
        throw InvalidOperationError(
            "Trying to create a FleetGroupGameObjectController for an entity that does not "
            "have fleet group summary data");
    }
    if (!m_fleetManipulator) {
        m_fleetManipulator =
            Make<FleetGameObjectManipulator>(ShipNode, GetComponent<Engine::Animator>(), GetTransform(), *Services());
        m_fleetManipulator->AssetLoaded.Add(Bind(this, &FleetGroupGameObjectController::OnAssetLoaded));
    } else {
        m_fleetManipulator->SetAnimationEnabled(false);
    }
    m_fleetManipulator->BeginLoadingAssets(summary->UnitToShow, true);
    // The heading is set once here, since OnFrame changes only the position.
    const Vector3 direction = Engine::Normalized(FleetUtility::ConvertServerVectorToWorldVector(summary->Direction));
    if (direction != Vector3(0)) m_fleetManipulator->SetRotation(Engine::LookRotation(direction));
}

// Runs on an enable that finds the model ready as well as after a fresh load, so the exit plays
// each time.
void FleetGroupGameObjectController::OnAssetLoaded() {
    // The group arrives out of hyperspace.
    if (m_fleetManipulator) m_fleetManipulator->ExitHyperspace();
}

void FleetGroupGameObjectController::OnFrame() {
    if (!m_fleetGroupEntity || !m_fleetManipulator) return;
    const auto summary = m_fleetGroupEntity->Current<FleetGroupSummaryData>();
    if (!summary) return;
    Vector3 position = m_fleetManipulator->Position();
    float distance = 0;
    FleetUtility::CalculateFleetGroupTransform(*Services(), summary, position, distance);
    m_fleetManipulator->SetPosition(position, false);
    // The distance itself counts as arrived: with a setting of 5, the first frame at 5 or less
    // plays the animation, and the flag blocks later ones until the next enable.
    if (!m_hasPlayedArrivalAnimation && distance <= ArrivalAnimationDistance) {
        m_hasPlayedArrivalAnimation = true;
        m_fleetManipulator->ArriveAtPoi();
    }
}

void FleetGroupGameObjectController::OnDisabled() {
    if (m_fleetManipulator) {
        m_fleetManipulator->SetAnimationEnabled(false);
        m_fleetManipulator->ReleaseAssetHandle();
    }
}

void FleetGroupGameObjectController::OnDestroyed() {
    // After a disable the handle is already gone and this returns at once; it matters when a
    // request is still pending.
    if (m_fleetManipulator) m_fleetManipulator->ReleaseAssetHandle();
    EntityListenerBehaviour::OnDestroyed();
}

}  // namespace Brask
