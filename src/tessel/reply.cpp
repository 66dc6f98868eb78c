#include "tessel/reply.h"

#include <atomic>

namespace Brask::Tessel {
namespace {

constinit std::atomic<Callback<>> invalidateFunction = nullptr;
constinit std::atomic<Callback<>> disposeFunction = nullptr;

}  // namespace

HeldData::~HeldData() {
    if (const Callback<> dispose = disposeFunction) dispose(m_data);
}

void HeldData::SetInvalidateFunction(Callback<> function) {
    invalidateFunction = function;
}

void HeldData::SetDisposeFunction(Callback<> function) {
    disposeFunction = function;
}

void HeldData::Invalidate() const {
    if (const Callback<> invalidate = invalidateFunction) invalidate(m_data);
}

}  // namespace Brask::Tessel
