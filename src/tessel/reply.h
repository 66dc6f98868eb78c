#pragma once

#include <memory>

#include "tessel/native_objects.h"

namespace Brask::Tessel {

/// A callback data that the game handed over. The game is told to dispose of it when its last holder lets go, so every
/// path, quitting included, ends in exactly one dispose, and never before an answer that is still to be given.
class HeldData {
public:
    explicit HeldData(CallbackData data) : m_data(data) {}
    HeldData(const HeldData&) = delete;
    HeldData& operator=(const HeldData&) = delete;
    ~HeldData();

    static void SetInvalidateFunction(Callback<> function);
    static void SetDisposeFunction(Callback<> function);

    CallbackData Get() const { return m_data; }
    /// Drops the answers that the game has queued but not yet run. For a removed listener only.
    void Invalidate() const;

private:
    CallbackData m_data;
};

/// A callback of the game's with its data. Call it on the worker thread.
template <class... Results>
class Reply {
public:
    Reply() = default;
    Reply(Callback<Results...> function, CallbackData data)
        : m_function(function), m_data(std::make_shared<HeldData>(data)) {}

    explicit operator bool() const { return m_function != nullptr; }
    void operator()(Results... results) const { m_function(results..., m_data->Get()); }
    const std::shared_ptr<HeldData>& Data() const { return m_data; }

private:
    Callback<Results...> m_function = nullptr;
    std::shared_ptr<HeldData> m_data;
};

}  // namespace Brask::Tessel
