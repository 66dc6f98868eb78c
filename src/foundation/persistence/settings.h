#pragma once

#include "core/fields.h"
#include "core/files.h"

namespace Brask {

class QueudAction;

/// Named values. This class keeps them in memory only.
class Settings : public Object {
public:
    static void Describe(Fields<Settings>& fields);

    const Map<String, Value>& Preferences() const { return m_preferences; }
    /// Numbers are converted, since a file does not keep their width.
    template <class T>
    T Get(std::string_view key, T defaultValue) const {
        const Value* value = m_preferences.Find(key);
        return value ? Detail::Convert<T>(*value) : defaultValue;
    }
    template <class T>
    void Set(String key, const T& value) {
        m_preferences.Set(std::move(key), Value::From(value));
        QueueSave();
    }
    void QueueSave() { OnQueueSave(); }
    void ForceSaveImmediate() { Save(); }

protected:
    virtual void OnQueueSave() {}
    virtual void Save() {}

private:
    Map<String, Value> m_preferences;
};

/// Settings in a JSON file. Any number of changes give one save, at the next update of the main-thread dispatcher.
class SettingsFile final : public Settings {
public:
    /// Reads the file if there is one; bad content throws `JsonError`.
    static Ref<SettingsFile> Create(const Path& file);

    explicit SettingsFile(Path file);

private:
    void OnQueueSave() override;
    void Save() override;

    Path m_file;
    WeakRef<QueudAction> m_queudSave;
};

}  // namespace Brask
