#include "tessel/entry_table.h"

namespace Brask::Tessel {

void* EntryTable::Find(std::string_view module, std::string_view name) const {
    const auto* row = std::ranges::find_if(m_rows, [&](const Row& each) {
        return each.Entry && each.Entry->name == name && each.Entry->module == module;
    });
    return row != m_rows.end() ? row->Function : nullptr;
}

namespace {

EntryTable BuildTable() {
    EntryTable table;
    AddBaseEntries(table);
    AddEnvironmentEntries(table);
    AddNetworkEntries(table);
    AddNotificationEntries(table);
    AddIdentityEntries(table);
    AddUnavailableEntries(table);
    AddTrackingEntries(table);
    AddStoreEntries(table);
    AddPromotionEntries(table);
    AddMessagingEntries(table);
    AddFriendsEntries(table);
    return table;
}

}  // namespace
}  // namespace Brask::Tessel

void* Tessel_findEntry(const char* module, const char* name) {
    static const auto table = Brask::Tessel::BuildTable();
    return table.Find(module, name);
}
