/*
 * Does the out-of-line part of reference counting, and also makes type names, runs disposal once
 * and keeps undo lists. The last release leads to `FreeObject`, whose delete runs `~Object`; that
 * clears the weak cell's target and drops the object's hold on the cell. `TryLock` takes the same
 * cell lock, so it either reads the count of an object whose memory still stands or finds no
 * target.
 */
#include "core/object.h"

#include <cxxabi.h>

#include <malloc.h>

#include <climits>
#include <cstdlib>
#include <mutex>

#include "core/delegate.h"
#include "core/small_blocks.h"

namespace Brask {

// `Count` counts holders of the cell, not of the object. The spin lock guards `Target` and is held
// only for a few instructions.
struct Detail::WeakCell {
    explicit WeakCell(Object* target) : Target(target) {}

    void lock() {
        while (IsLocked.exchange(true, std::memory_order_acquire)) {
        }
    }
    void unlock() { IsLocked.store(false, std::memory_order_release); }

    std::atomic<int> Count{1};  // The object holds one.
    std::atomic<bool> IsLocked{false};
    Object* Target;
};

void KeepFreedMemory() {
#if defined(__GLIBC__) && !defined(BRASK_HEAP_ONLY)
    constexpr int Kept = 256 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, Kept);
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    // Larger blocks are mapped on their own and go back to the system when freed, whatever the
    // other two settings say.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
}

void Detail::Retain(WeakCell* cell) noexcept {
    cell->Count.fetch_add(1, std::memory_order_relaxed);
}

void Detail::Release(WeakCell* cell) noexcept {
    if (cell->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete cell;
}

Object* Detail::TryLock(WeakCell* cell) noexcept {
    std::lock_guard lock(*cell);
    Object* target = cell->Target;
    if (!target) return nullptr;
    // Raises the count only from above zero. While destructors run, `Target` may still be set, but
    // the count is far below zero, so the result is null.
    for (int count = target->m_refCount.load(); count > 0;) {
        if (target->m_refCount.compare_exchange_weak(count, count + 1)) return target;
    }
    return nullptr;
}

void Detail::ThrowNullReference() {
    throw NullReferenceError("Object reference not set to an instance of an object.");
}

void Detail::ThrowInvalidCast(const std::type_info& from, const std::type_info& to) {
    throw InvalidCastError(fmt::format("Cannot cast {} to {}.", TypeName(from), TypeName(to)));
}

Object::~Object() {
    auto* cell = m_weakCell.load(std::memory_order_acquire);
    if (!cell) return;
    {
        std::lock_guard lock(*cell);
        cell->Target = nullptr;
    }
    Detail::Release(cell);
}

void Object::FreeObject() const noexcept {
    // Far below zero, so that a reference that a destructor takes and drops cannot free the object again.
    m_refCount.store(INT_MIN / 2, std::memory_order_relaxed);
    delete this;
}

Detail::WeakCell* Object::RetainWeakCell() const {
    auto* cell = m_weakCell.load(std::memory_order_acquire);
    if (!cell) {
        auto made = std::make_unique<Detail::WeakCell>(const_cast<Object*>(this));
        // If another thread installed its cell first, the exchange fails and loads that one into
        // `cell`, and `made` deletes the spare.
        if (m_weakCell.compare_exchange_strong(cell, made.get())) cell = made.release();
    }
    // This hold is the caller's. After the first weak reference the count is 2: one for the
    // object, one for the reference.
    Detail::Retain(cell);
    return cell;
}

String Object::ToString() const {
    return TypeName(typeid(*this));
}

String FullTypeName(const std::type_info& type) {
    // The demangler returns a `malloc` block, hence `free`; on failure it returns null and the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                     &std::free);
    return name ? name.get() : type.name();
}

String TypeName(const std::type_info& type) {
    // This goes first because its space would stop the cut below: "(anonymous namespace)::Foo"
    // would end up as "(anonymous Foo".
    const String full = Replace(FullTypeName(type), "(anonymous namespace)::", "");
    std::string name;
    for (size_t i = 0; i < full.Size(); ++i) {
        if (full.View().substr(i, 2) == "::") {
            // Drops the qualifier just copied, back to the last separator; with none, `npos + 1`
            // is 0 and everything goes. "A::Box<B::Item>" becomes "Box<Item>".
            name.resize(name.find_last_of("<, ") + 1);
            ++i;
        } else {
            name += full.View()[i];
        }
    }
    return name;
}

void Disposable::Dispose() {
    // The flag is set before `OnDispose`, so a nested call returns at once.
    if (std::exchange(m_isDisposed, true)) return;
    Ref self(this);
    OnDispose();
}

void Subscriptions::Add(Action undo) {
    m_undo.push_back(std::move(undo));
}

void Subscriptions::Clear() {
    // The list is moved out first, so an undo may call `Add` or `Clear` without disturbing this
    // loop. The newest entry runs first.
    auto undo = std::exchange(m_undo, {});
    for (; !undo.empty(); undo.pop_back()) undo.back()();
}

}  // namespace Brask
