#pragma once

#include <vector>

#include "components/forward.h"
#include "core/object.h"
#include "engine/math/rotation.h"
#include "engine/math/vector.h"

namespace Brask {

namespace Engine {
class Transform;
}
class FleetGameObjectController;
class ITimeProvider;

/// The fleet views in the sector, flown together once a frame. Each keeps here, side by side with the others, the leg
/// it flies and the transform it moves, so that a frame walks one packed list, visits the objects of only those fleets
/// that moved, and calls a view back only when its leg is over, its travel changed, or it turns or arrives. A view
/// joins while it is enabled and shows a fleet.
class FleetFlights final : public Object {
public:
    /// What a frame reads of one fleet.
    struct Flight {
        /// The span, open at both ends, in which the leg holds; outside it the view works out the next one.
        int64_t After = 0;
        int64_t Before = 0;
        Vector3 From{0};
        Vector3 To{0};
        int64_t StartTime = 0;
        float Duration = 0;
        /// The last position written, kept here so that a small move writes nothing.
        Vector3 Written{0};
        /// Held by the view's object, which the view holds for as long as it is listed.
        Engine::Transform* Place = nullptr;
        /// Held by the view's manipulator.
        const ITimeProvider* Time = nullptr;
        float ArrivalDistance = 0;
        /// Known: a leg was worked out and still describes the travel.
        bool IsKnown = false;
        /// The ship flies: there is a travel, and the fleet is not leaving the sector.
        bool Moves = false;
        bool IsStationary = false;
        /// The leg's heading is still to be written, once the ship is off its end.
        bool NeedsHeading = false;
        /// The arrival is still to play, on the final leg.
        bool AwaitsArrival = false;
    };

    /// The travel as it was when a leg was worked out: its keys may be changed where they lie, without a message.
    /// Apart from the flights, as a frame reads it of a few of them only.
    struct Keys {
        const FleetTravelData* Travel = nullptr;
        size_t Count = 0;
        int64_t FirstTime = 0;
        int64_t LastTime = 0;
    };

    /// A frame looks at the keys of one fleet in this many, each in turn, so that a frame of a thousand fleets does
    /// not wait on each one's travel and keys, out of line: keys changed where they lie take over within as many
    /// frames. A new travel comes with a message and takes over at once.
    static constexpr int KeyCheckTurns = 4;

    static FleetFlights& Instance();
    FleetFlights();

    /// Lists the view and returns its slot.
    int Join(FleetGameObjectController& view, Engine::Transform& place, const ITimeProvider& time,
             const Vector3& position);
    void Leave(int slot);
    Flight& At(int slot) { return m_flights.at(static_cast<size_t>(slot)); }
    Keys& KeysAt(int slot) { return m_keys.at(static_cast<size_t>(slot)); }
    int Count() const { return static_cast<int>(m_flights.size()) - m_removed; }

    /// Moves every listed fleet to where its leg has it now.
    void Advance();

private:
    /// Where a fleet is to be moved this frame, and whether it turns or arrives there.
    struct Move {
        size_t Slot = 0;
        Vector3 Position{0};
        bool Writes = false;
        bool Turns = false;
        bool Arrives = false;
    };

    /// Works out where each fleet is now, and lists those that move, turn or arrive: a fleet that stays where it was
    /// written costs no visit to its objects.
    void Plan();
    /// Makes the listed moves.
    void Fly();
    void Compact();

    std::vector<Flight> m_flights;
    /// Side by side with the flights.
    std::vector<Keys> m_keys;
    /// The views, in the same order; read only when one must be called.
    std::vector<WeakRef<FleetGameObjectController>> m_views;
    /// This frame's, kept for their storage.
    std::vector<Move> m_moves;
    int m_removed = 0;
    /// The slots whose keys this frame looks at are those that leave this over `KeyCheckTurns`.
    int m_keyTurn = 0;
    bool m_isAdvancing = false;
};

}  // namespace Brask
