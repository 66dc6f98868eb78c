#include "world/fleets/fleet_flights.h"

#include "components/messages/fleets.h"
#include "core/global.h"
#include "core/numbers.h"
#include "engine/render/drawable.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/transform.h"
#include "foundation/time/i_time_provider.h"
#include "world/fleets/fleet_game_objects.h"

namespace Brask {

FleetFlights& FleetFlights::Instance() {
    return Global<FleetFlights>::Get();
}

FleetFlights::FleetFlights() {
    // After the frame hooks, so that the late hooks (the camera that follows a fleet) see this frame's positions.
    Engine::FrameLoop::Attach(Engine::FramePhase::Update, Bind(this, &FleetFlights::Advance));
}

int FleetFlights::Join(FleetGameObjectController& view, Engine::Transform& place, const ITimeProvider& time,
                       const Vector3& position) {
    m_flights.push_back({.Written = position, .Place = &place, .Time = &time});
    m_keys.emplace_back();
    m_views.emplace_back(&view);
    return static_cast<int>(m_flights.size()) - 1;
}

void FleetFlights::Leave(int slot) {
    if (slot < 0 || slot >= static_cast<int>(m_flights.size())) return;
    auto& flight = m_flights[static_cast<size_t>(slot)];
    if (!flight.Place) return;
    flight.Place = nullptr;
    m_views[static_cast<size_t>(slot)] = nullptr;
    ++m_removed;
    if (!m_isAdvancing) Compact();
}

void FleetFlights::Compact() {
    // The last one takes the place of one that left, and its view learns its new slot.
    for (size_t slot = 0; slot < m_flights.size();) {
        if (m_flights[slot].Place) {
            ++slot;
            continue;
        }
        const size_t last = m_flights.size() - 1;
        if (slot != last) {
            m_flights[slot] = m_flights[last];
            m_keys[slot] = m_keys[last];
            m_views[slot] = std::move(m_views[last]);
        }
        m_flights.pop_back();
        m_keys.pop_back();
        m_views.pop_back();
        if (slot < m_flights.size() && m_flights[slot].Place) {
            if (const auto view = m_views[slot].Lock()) view->m_flightSlot = static_cast<int>(slot);
            ++slot;
        }
    }
    m_removed = 0;
}

void FleetFlights::Advance() {
    if (m_flights.empty()) return;
    m_isAdvancing = true;
    Plan();
    Fly();
    m_isAdvancing = false;
    if (m_removed > 0) Compact();
}

void FleetFlights::Plan() {
    m_moves.clear();
    const ITimeProvider* clock = nullptr;
    int64_t now = 0;
    // Those that join during the pass fly from the next frame on.
    const size_t count = m_flights.size();
    m_keyTurn = (m_keyTurn + 1) % KeyCheckTurns;
    const auto checksKeys = [&](size_t slot) { return static_cast<int>(slot % KeyCheckTurns) == m_keyTurn; };
    // The keys looked at wait on memory at every step: each step is asked for a few fleets ahead of the one that reads
    // it, the travel first, then its list of keys, then the keys. Each asks for the line it will read, not the start
    // of the object.
    const auto prefetch = [&](size_t at, int down) {
        if (at >= count) return;
        const Flight& ahead = m_flights[at];
        // A travel is read only while its leg is known: a travel that was replaced may be gone.
        const FleetTravelData* travel = ahead.IsKnown && checksKeys(at) ? m_keys[at].Travel : nullptr;
        if (!travel) return;
        if (down == 0) __builtin_prefetch(&travel->PositionKeys);
        if (down == 1 && !travel->PositionKeys.empty()) __builtin_prefetch(travel->PositionKeys.data());
        if (down == 2 && !travel->PositionKeys.empty()) {
            __builtin_prefetch(&travel->PositionKeys.front()->Time);
            __builtin_prefetch(&travel->PositionKeys.back()->Time);
        }
    };
    for (size_t slot = 0; slot < count; ++slot) {
        prefetch(slot + 20, 0);
        prefetch(slot + 16, 1);
        prefetch(slot + 12, 2);
        Flight* flight = &m_flights[slot];
        if (!flight->Place) continue;
        if (flight->Time != clock) {
            clock = flight->Time;
            now = clock->NowMillis();
        }
        bool holds = flight->IsKnown && flight->After < now && now < flight->Before;
        if (holds && checksKeys(slot)) {
            if (const Keys& seen = m_keys[slot]; seen.Travel) {
                const auto& keys = seen.Travel->PositionKeys;
                holds = keys.size() == seen.Count &&
                        (keys.empty() || (keys.front()->Time == seen.FirstTime && keys.back()->Time == seen.LastTime));
            }
        }
        if (!holds) {
            const auto view = m_views[slot].Lock();
            if (!view) continue;
            view->BeginLeg(now);
            // The call may have listed others, and so moved the list.
            flight = &m_flights[slot];
            if (!flight->Place) continue;
        }
        if (!flight->Moves) continue;
        Vector3 position = flight->To;
        if (!flight->IsStationary && flight->Duration > 0) {
            // A leg that takes no time is over.
            const auto elapsed =
                static_cast<float>(WrappingSubtract(std::max(now, flight->StartTime), flight->StartTime));
            position = flight->From + (flight->To - flight->From) * (elapsed / flight->Duration);
        }
        const bool writes =
            Engine::SquaredLength(position - flight->Written) > FleetGameObjectManipulator::MIN_DISTANCE_TO_UPDATE;
        bool turns = false;
        bool arrives = false;
        if (flight->NeedsHeading || flight->AwaitsArrival) {
            // Squared, which spares every fleet a root every frame.
            const float squared = flight->IsStationary ? 0 : Engine::SquaredLength(flight->To - position);
            turns = flight->NeedsHeading && squared > 0;
            const float reach = flight->ArrivalDistance;
            arrives = flight->AwaitsArrival && reach >= 0 && squared <= reach * reach;
        }
        if (!writes && !turns && !arrives) continue;
        // Written field by field where it lies: a move made aside and copied in is read back before its flags have
        // left the store queue.
        Move& move = m_moves.emplace_back();
        move.Slot = slot;
        move.Position = position;
        move.Writes = writes;
        move.Turns = turns;
        move.Arrives = arrives;
    }
}

void FleetFlights::Fly() {
    // A move walks down the fleet's objects and waits on memory at every step: each step of the walk is asked for a
    // few moves ahead of the one that makes it, one transform further down and the drawables of the one above it,
    // which the step before brought.
    const auto prefetch = [&](size_t at, int down) {
        if (at >= m_moves.size() || !m_moves[at].Writes) return;
        const Engine::Transform* place = m_flights[m_moves[at].Slot].Place;
        const Engine::Transform* above = nullptr;
        for (; place && down > 0; --down) above = std::exchange(place, place->FirstChildLink());
        // The fleet's own transform is moved; those below it are only marked.
        if (place && !above) place->PrefetchMove();
        if (place && above) place->PrefetchMarks();
        if (above) Engine::Drawable::PrefetchOn(*above);
    };
    for (size_t at = 0; at < m_moves.size(); ++at) {
        prefetch(at + 10, 0);
        prefetch(at + 8, 1);
        prefetch(at + 6, 2);
        prefetch(at + 4, 3);
        const Move& move = m_moves[at];
        // An earlier fleet's call may have made this one leave.
        Flight& flight = m_flights[move.Slot];
        if (!flight.Place) continue;
        if (move.Writes) {
            flight.Written = move.Position;
            flight.Place->SetLocalPosition(move.Position);
        }
        if (!move.Turns && !move.Arrives) continue;
        if (const auto view = m_views[move.Slot].Lock()) view->OnFlown(move.Turns, move.Arrives);
    }
}

}  // namespace Brask
