/*
 * Keeps one process-wide table that links component classes and their integer ids in both
 * directions. GetId assigns an id on first request, AddId files a chosen one, and GetTypeFromId
 * goes from id to class. All three hold the table's mutex.
 */
#include "foundation/entity/data.h"

#include <mutex>
#include <typeindex>

#include "core/containers.h"
#include "foundation/unique_int_generator.h"

namespace Brask {
namespace {

/// Not a `Global`: each class caches its id for the life of the process, so the table must last as long.
struct TypeIds {
    static TypeIds& Instance() {
        static TypeIds instance;
        return instance;
    }

    void Record(const std::type_info& type, int id) {
        // Comes first because it throws for a class that already has an id, so AddId then changes
        // neither Types nor the generator.
        Ids.Add(type, id);
        Types.TryAdd(id, &type);
    }

    std::mutex Mutex;
    UniqueIntGenerator Generator;
    Map<std::type_index, int> Ids;
    Map<int, const std::type_info*> Types;
};

}  // namespace

int DataTypeIdFactory::GetId(const std::type_info& type) {
    auto& table = TypeIds::Instance();
    std::scoped_lock lock(table.Mutex);
    // Check and insertion share one lock, so two threads asking at once get the same id.
    if (!table.Ids.Contains(type)) table.Record(type, table.Generator.Next());
    return table.Ids.At(type);
}

void DataTypeIdFactory::AddId(const std::type_info& type, int id) {
    auto& table = TypeIds::Instance();
    std::scoped_lock lock(table.Mutex);
    table.Record(type, id);
    table.Generator.Consume(id);
}

const std::type_info& DataTypeIdFactory::GetTypeFromId(int id) {
    auto& table = TypeIds::Instance();
    std::scoped_lock lock(table.Mutex);
    const std::type_info* type = table.Types.GetOrDefault(id);
    if (!type) throw Error(fmt::format("No such type of accessor={}", id));
    return *type;
}

}  // namespace Brask
