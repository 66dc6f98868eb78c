// A pushed frame of fleet summaries, from its bytes to the processors, against the least that any client must do with
// the same bytes. `PushFrame` brings fleets that are new to the store; `PushFrameAgain` updates ones that it holds.

#include <benchmark/benchmark.h>

#include <unordered_map>

#include "components/messages/fleets.h"
#include "components/table_reading.h"
#include "core/small_blocks.h"
#include "foundation/entity/entity_manager.h"
#include "network/messages/message_parser.h"
#include "network/view/entity_update_parser.h"
#include "network/view/subscription_details.h"
#include "schema/messages/fleets_generated.h"

namespace Brask {
namespace {

namespace Tables = Generated::FlatBufferData;

Bytes BuildFrame(int64_t count) {
    const std::vector types{Tables::DamageTypeFB::Blaster, Tables::DamageTypeFB::Torpedo,
                            Tables::DamageTypeFB::HeavyBeam};
    const auto newId = [] { return EntityId::NewEntityId().Id().Str(); };
    Bytes frame;
    for (int i = 0; i < count; ++i) {
        flatbuffers::FlatBufferBuilder builder;
        const std::vector strengths{10.0 * i, 2.5 * i, 0.5 * i};
        const auto envelope = Tables::CreateMessageTemplateDirect(builder, newId().c_str(), "fleet");
        const auto strength = Tables::CreateFleetStrengthDirect(builder, &types, &strengths);
        builder.Finish(Tables::CreateFleetSummaryDirect(builder, envelope, newId().c_str(), newId().c_str(),
                                                        "unit_light_fighter", strength));
        AppendRecord(frame, MessageTypes::FleetSummary, {builder.GetBufferPointer(), builder.GetSize()});
    }
    return frame;
}

/// Counts the fleets that the store dispatches.
class FleetCounter final : public DataProcessor, public IDataModifiedProcessor {
public:
    using DataProcessor::DataProcessor;

    int64_t Count = 0;

private:
    bool OnIsInterestedIn(const Ref<RuntimeEntity>& entity) override {
        return entity->ContainsData<FleetSummaryData>();
    }
    void OnDataModified(const Ref<RuntimeEntity>&) override { ++Count; }
};

/// The client's way: parse, apply to the entity store as the view service does, with the view's counts, and dispatch.
class Client {
public:
    Client() {
        m_counter->Initialize();
        m_store->AddProcessor(m_counter);
        m_view->SubscriptionId = "fleets";
    }

    /// Returns the number of fleets that were dispatched.
    int64_t Receive(ByteSpan frame) {
        MessageTypes type{};
        const auto message = MessageParser::ParseMessage(frame, type, ComponentReading::AsApplied);
        m_updates->ApplyUpdates(*m_view, message->EntityUpdates);
        m_store->Update();
        return std::exchange(m_counter->Count, 0);
    }

private:
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<EntityManager> m_store = Make<EntityManager>();
    Ref<FleetCounter> m_counter = Make<FleetCounter>(*m_services);
    Ref<EntityUpdateParser> m_updates = Make<EntityUpdateParser>(m_store);
    Ref<SubscriptionEntry> m_view = Make<SubscriptionEntry>();
};

/// Verifies each record and copies its fields into a plain struct in a hash map.
class Floor {
public:
    int64_t Receive(ByteSpan frame) {
        constexpr size_t headerSize = 6;
        int64_t count = 0;
        for (; !frame.empty(); ++count) {
            const size_t length = frame[0] << 24 | frame[1] << 16 | frame[2] << 8 | frame[3];
            m_payload.assign(frame.data() + headerSize, frame.data() + headerSize + length);
            Copy(*VerifiedRoot<Tables::FleetSummary>(m_payload));
            frame = frame.subspan(headerSize + length);
        }
        return count;
    }

private:
    struct PlainFleet {
        std::string Template, Owner, Commander, UnitToShow, Rally;
        std::array<double, 3> Strength;
    };

    void Copy(const Tables::FleetSummary& table) {
        using flatbuffers::GetString;
        PlainFleet& fleet = m_fleets[table.message_template()->identifier()->str()];
        fleet.Template = GetString(table.message_template()->template_());
        fleet.Owner = GetString(table.owner());
        fleet.Commander = GetString(table.commander());
        fleet.UnitToShow = GetString(table.unit_to_show());
        fleet.Rally = GetString(table.rally());
        const auto& types = *table.strength()->damage_strengths_keys();
        for (flatbuffers::uoffset_t i = 0; i < types.size(); ++i) {
            fleet.Strength.at(static_cast<size_t>(types[i])) = table.strength()->damage_strengths_values()->Get(i);
        }
    }

    Bytes m_payload;
    std::unordered_map<std::string, PlainFleet> m_fleets;
};

enum class Fleets { New, Known };

template <class Receiver, Fleets fleets>
void Receive(benchmark::State& state) {
    // As the game does once a view is unloaded, before the next is made: a run's frames do not land wherever the
    // benchmarks before them left freed memory.
    Detail::OrderFreedBlocks();
    const Bytes frame = BuildFrame(state.range(0));
    std::optional<Receiver> receiver(std::in_place);
    receiver->Receive(frame);
    for (auto _ : state) {
        if (fleets == Fleets::New) {
            state.PauseTiming();
            receiver.emplace();
            state.ResumeTiming();
        }
        if (receiver->Receive(frame) != state.range(0)) {
            state.SkipWithError("Not every fleet arrived");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Receive<Client, Fleets::New>)->Name("PushFrame")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Receive<Floor, Fleets::New>)->Name("PushFrameFloor")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Receive<Client, Fleets::Known>)->Name("PushFrameAgain")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(Receive<Floor, Fleets::Known>)->Name("PushFrameAgainFloor")->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Brask
