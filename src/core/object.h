#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/error.h"
#include "core/small_block_allocator.h"
#include "core/string.h"

namespace Brask {

class Object;
class TypeInfo;
template <class T>
class Ref;
template <class T>
class WeakRef;
template <class T, class... Args>
Ref<T> Make(Args&&... args);

/// A class that lists its members in `static void Describe(Fields<T>&)`, or inherits such a list (core/fields.h).
template <class T>
concept Described = requires { &T::Describe; };
template <class T>
const TypeInfo& TypeOf();

/// A class's name without its namespaces, and with them.
String TypeName(const std::type_info& type);
String FullTypeName(const std::type_info& type);
template <class T>
String TypeName() {
    return TypeName(typeid(T));
}

namespace Detail {
/// What weak references to one object share. It outlives the object.
struct WeakCell;
void Retain(WeakCell* cell) noexcept;
void Release(WeakCell* cell) noexcept;
/// The object with one more reference, or null once it is being freed.
Object* TryLock(WeakCell* cell) noexcept;
}  // namespace Detail

/// Lets the heap keep what a frame frees for the frames that follow, rather than hand it back to the system and fault
/// it in again on the next burst of messages. Programs call it once, at start-up.
void KeepFreedMemory();

namespace Detail {
[[noreturn]] void ThrowNullReference();
[[noreturn]] void ThrowInvalidCast(const std::type_info& from, const std::type_info& to);
}  // namespace Detail

/// The base of everything that has identity: made by `Make<T>()`, held by `Ref<T>`. Interfaces, and any class that
/// may be combined with one, derive from it virtually.
///
/// The count starts at one, so a constructor may subscribe and hand out `this`. Counting is thread-safe.
class Object {
public:
    Object() = default;
    /// A copy is a new object: it shares neither the count nor the weak references.
    Object(const Object&) noexcept {}

    static void* operator new(size_t size) { return Detail::AllocateSmall(size); }
    static void operator delete(void* block, size_t size) noexcept { Detail::FreeSmall(block, size); }
    Object& operator=(const Object&) noexcept { return *this; }
    virtual ~Object();

    /// A destroyed object is still safe to read, but references to it test false and its subscriptions are skipped.
    virtual bool IsDestroyed() const { return false; }
    /// Identity, unless a class has an equality of its own.
    virtual bool Equals(const Object& other) const { return this == &other; }
    /// The name of the class, unless it has a text form of its own.
    virtual String ToString() const;

    /// The field table of the class that was made, or null when that class is not `Described`.
    const TypeInfo* DescribedType() const { return m_type ? &m_type() : nullptr; }
    int RefCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    /// Called by `Make` once the object is whole: the place for set-up that needs virtual calls.
    virtual void PostConstruct() {}

private:
    template <class T>
    friend class Ref;
    template <class T>
    friend class WeakRef;
    template <class T, class... Args>
    friend Ref<T> Make(Args&&... args);
    friend Object* Detail::TryLock(Detail::WeakCell*) noexcept;

    void RetainObject() const noexcept { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseObject() const noexcept {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeObject();
    }
    void FreeObject() const noexcept;
    Detail::WeakCell* RetainWeakCell() const;

    mutable std::atomic<int> m_refCount{1};
    mutable std::atomic<Detail::WeakCell*> m_weakCell{nullptr};
    const TypeInfo& (*m_type)() = nullptr;
};

/// An owning reference. It can be declared, copied, tested and destroyed where `T` is only forward-declared.
template <class T>
class Ref {
public:
    using Element = T;

    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* pointer) noexcept : Ref(pointer, pointer) {}
    Ref(const Ref& other) noexcept : Ref(other.m_pointer, other.m_object) {}
    Ref(Ref&& other) noexcept : m_pointer(other.m_pointer), m_object(other.m_object) { other.Forget(); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) noexcept : Ref(other.m_pointer, other.m_object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept : m_pointer(other.m_pointer), m_object(other.m_object) {
        other.Forget();
    }
    ~Ref() {
        if (m_object) m_object->ReleaseObject();
    }

    Ref& operator=(Ref other) noexcept {
        std::swap(m_pointer, other.m_pointer);
        std::swap(m_object, other.m_object);
        return *this;
    }

    /// Throws `NullReferenceError` on a null reference.
    T* operator->() const {
        if (!m_pointer) Detail::ThrowNullReference();
        return m_pointer;
    }
    T& operator*() const { return *operator->(); }
    /// The object, destroyed or not; null for a null reference.
    T* Get() const noexcept { return m_pointer; }
    const Object* Identity() const noexcept { return m_object; }

    /// False for a null reference and for a destroyed object; `== nullptr` is the opposite.
    explicit operator bool() const { return m_object && !m_object->IsDestroyed(); }
    bool operator==(std::nullptr_t) const { return !*this; }
    template <class U>
    bool operator==(const Ref<U>& other) const noexcept {
        return m_object == other.Identity();
    }
    bool operator==(const Object* other) const noexcept { return m_object == other; }

    /// The same object as a `U`, or null when it is none.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(const_cast<Object*>(m_object)));
    }
    /// Like `As`, but an object of another class throws `InvalidCastError`.
    template <class U>
    Ref<U> CastTo() const {
        auto result = As<U>();
        if (m_object && !result.Get()) Detail::ThrowInvalidCast(typeid(*m_object), typeid(U));
        return result;
    }
    template <class U>
    bool Is() const {
        return dynamic_cast<const U*>(m_object) != nullptr;
    }

private:
    template <class U>
    friend class Ref;
    template <class U>
    friend class WeakRef;
    template <class U>
    friend class BorrowedRef;
    template <class U, class... Args>
    friend Ref<U> Make(Args&&... args);

    Ref(T* pointer, const Object* object) noexcept : m_pointer(pointer), m_object(object) {
        if (m_object) m_object->RetainObject();
    }
    static Ref Adopt(T* pointer, const Object* object) noexcept {
        Ref result;
        result.m_pointer = pointer;
        result.m_object = object;
        return result;
    }
    void Forget() noexcept {
        m_pointer = nullptr;
        m_object = nullptr;
    }

    T* m_pointer = nullptr;
    const Object* m_object = nullptr;
};

/// A reference that does not keep its object alive: for back pointers and listener lists.
template <class T>
class WeakRef {
public:
    WeakRef() noexcept = default;
    WeakRef(std::nullptr_t) noexcept {}
    WeakRef(T* pointer) : WeakRef(pointer, pointer) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    WeakRef(const Ref<U>& ref) : WeakRef(ref.Get(), ref.Identity()) {}
    WeakRef(const WeakRef& other) noexcept : m_pointer(other.m_pointer), m_cell(other.m_cell) {
        if (m_cell) Detail::Retain(m_cell);
    }
    WeakRef(WeakRef&& other) noexcept
        : m_pointer(std::exchange(other.m_pointer, nullptr)), m_cell(std::exchange(other.m_cell, nullptr)) {}
    ~WeakRef() {
        if (m_cell) Detail::Release(m_cell);
    }

    WeakRef& operator=(WeakRef other) noexcept {
        std::swap(m_pointer, other.m_pointer);
        std::swap(m_cell, other.m_cell);
        return *this;
    }

    /// The object, or null once it was freed.
    Ref<T> Lock() const noexcept {
        Object* object = m_cell ? Detail::TryLock(m_cell) : nullptr;
        return object ? Ref<T>::Adopt(m_pointer, object) : Ref<T>();
    }
    /// Holds the object for the length of the expression; throws `NullReferenceError` once it was freed.
    Ref<T> operator->() const noexcept { return Lock(); }
    explicit operator bool() const { return static_cast<bool>(Lock()); }

    /// The same for all weak references to one object, also after it was freed.
    const void* Key() const noexcept { return m_cell; }
    bool operator==(const WeakRef& other) const noexcept { return m_cell == other.m_cell; }

private:
    WeakRef(T* pointer, const Object* object)
        : m_pointer(pointer), m_cell(object ? object->RetainWeakCell() : nullptr) {}

    T* m_pointer = nullptr;
    Detail::WeakCell* m_cell = nullptr;
};

template <class T>
WeakRef(const Ref<T>&) -> WeakRef<T>;

/// A `Ref` to an object that its owner keeps alive by other means, made and dropped without touching the count: for a
/// list that is filled and emptied every frame and whose entries are handed on as `Ref`s. Whoever copies `Get()`
/// holds the object as usual; the owner must hold it for as long as any copy of this lives.
template <class T>
class BorrowedRef {
public:
    explicit BorrowedRef(T* pointer) noexcept : m_ref(Ref<T>::Adopt(pointer, pointer)) {}
    BorrowedRef(const BorrowedRef& other) noexcept : BorrowedRef(other.m_ref.m_pointer) {}
    BorrowedRef& operator=(const BorrowedRef& other) noexcept {
        m_ref.m_pointer = other.m_ref.m_pointer;
        m_ref.m_object = other.m_ref.m_object;
        return *this;
    }
    ~BorrowedRef() { m_ref.Forget(); }

    const Ref<T>& Get() const noexcept { return m_ref; }
    T* operator->() const { return m_ref.operator->(); }

private:
    Ref<T> m_ref;
};

template <class T, class... Args>
Ref<T> Make(Args&&... args) {
    T* made = new T(std::forward<Args>(args)...);
    Object* object = made;
    auto result = Ref<T>::Adopt(made, object);
    if constexpr (Described<T>) object->m_type = &TypeOf<T>;
    object->PostConstruct();
    return result;
}

template <class T>
inline constexpr bool IsRef = false;
template <class T>
inline constexpr bool IsRef<Ref<T>> = true;

/// Something whose owner ends it explicitly. Disposed is not freed: the object stays readable.
class IDisposable : public virtual Object {
public:
    virtual void Dispose() = 0;
};

/// The usual `IDisposable`: `OnDispose` runs once, with the object held.
class Disposable : public virtual IDisposable {
public:
    void Dispose() override;
    bool IsDisposed() const { return m_isDisposed; }

protected:
    virtual void OnDispose() {}

private:
    bool m_isDisposed = false;
};

}  // namespace Brask

template <class T>
struct std::hash<Brask::Ref<T>> {
    size_t operator()(const Brask::Ref<T>& ref) const noexcept { return std::hash<const void*>()(ref.Identity()); }
};

template <class T>
struct std::hash<Brask::WeakRef<T>> {
    size_t operator()(const Brask::WeakRef<T>& ref) const noexcept { return std::hash<const void*>()(ref.Key()); }
};
