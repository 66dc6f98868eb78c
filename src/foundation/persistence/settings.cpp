#include "foundation/persistence/settings.h"

#include "foundation/persistence/serializer.h"
#include "foundation/threading/main_thread_dispatcher.h"

namespace Brask {

void Settings::Describe(Fields<Settings>& fields) {
    fields.Add("Preferences", &Settings::m_preferences);
}

Ref<SettingsFile> SettingsFile::Create(const Path& file) {
    auto settings = Make<SettingsFile>(file);
    ReadContext context;
    if (FileExists(file)) TypeOf<Settings>().Read(ParseJson(ReadTextFile(file)), *settings, context);
    return settings;
}

SettingsFile::SettingsFile(Path file) : m_file(std::move(file)) {}

void SettingsFile::OnQueueSave() {
    auto save = m_queudSave.Lock();
    // The queue owns the action and the action owns this, so a change is saved even if its maker lets go.
    if (!save) m_queudSave = save = Make<QueudAction>(BindStrong(this, &SettingsFile::Save));
    save->Queue();
}

void SettingsFile::Save() {
    WriteFile(m_file, Serializer::Serialize(Ref(this)).View());
}

}  // namespace Brask
