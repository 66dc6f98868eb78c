#pragma once

#include <atomic>
#include <cstdint>

namespace Brask {

/// Each new one takes the process's next number, from 0. Any thread.
class SequentialId {
public:
    uint64_t Value() const { return m_value; }

private:
    static inline std::atomic<uint64_t> s_nextId = 0;

    uint64_t m_value = s_nextId++;
};

}  // namespace Brask
