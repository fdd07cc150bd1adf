#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace quillan {

// Intrusive, atomic reference count shared by every engine object that containers store.
// A new object starts at 0; each container that stores it calls Reference, and Release
// destroys the object once the last holder lets go (so an object nobody stored dies on its
// first Release).
class TPDFReferencedObject {
public:
    TPDFReferencedObject() = default;
    TPDFReferencedObject(const TPDFReferencedObject&) = delete;
    TPDFReferencedObject& operator=(const TPDFReferencedObject&) = delete;
    virtual ~TPDFReferencedObject() = default;

    void Reference() const noexcept { FReferenceCount.fetch_add(1, std::memory_order_relaxed); }

    // Destroys the object when the count was 1 or less, otherwise decrements it.
    void Release() const noexcept
    {
        if (FReferenceCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
            delete this;
    }

    int32_t GetReferenceCount() const noexcept { return FReferenceCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> FReferenceCount{0};
};

// A small smart pointer over TPDFReferencedObject: holding an object references it, letting
// it go releases it.
template <class T>
class TPDFPtr {
public:
    TPDFPtr() noexcept = default;
    TPDFPtr(std::nullptr_t) noexcept {}
    TPDFPtr(T* object) noexcept : FObject(object) { if (FObject) FObject->Reference(); }
    TPDFPtr(const TPDFPtr& other) noexcept : TPDFPtr(other.FObject) {}
    TPDFPtr(TPDFPtr&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    template <class U>
    TPDFPtr(const TPDFPtr<U>& other) noexcept : TPDFPtr(other.Get()) {}
    template <class U>
    TPDFPtr(TPDFPtr<U>&& other) noexcept : FObject(other.Detach()) {}
    ~TPDFPtr() { if (FObject) FObject->Release(); }

    TPDFPtr& operator=(TPDFPtr other) noexcept
    {
        std::swap(FObject, other.FObject);
        return *this;
    }

    T* Get() const noexcept { return FObject; }
    T* operator->() const noexcept { return FObject; }
    T& operator*() const noexcept { return *FObject; }
    explicit operator bool() const noexcept { return FObject != nullptr; }

    // Gives up ownership without releasing; the caller takes over the reference.
    T* Detach() noexcept { return std::exchange(FObject, nullptr); }

    friend bool operator==(const TPDFPtr& a, const TPDFPtr& b) noexcept { return a.FObject == b.FObject; }
    friend bool operator==(const TPDFPtr& a, std::nullptr_t) noexcept { return a.FObject == nullptr; }

private:
    T* FObject = nullptr;
};

template <class T, class... Args>
TPDFPtr<T> MakePDF(Args&&... args)
{
    return TPDFPtr<T>(new T(std::forward<Args>(args)...));
}

// Downcast helper: the object as T when it is one, else none.
template <class T, class U>
TPDFPtr<T> PDFCast(const TPDFPtr<U>& object) noexcept
{
    return TPDFPtr<T>(dynamic_cast<T*>(object.Get()));
}

// The assignment rule of reference-counted fields: false when the field already holds the
// value, otherwise the field takes (and references) it and the old value is released.
template <class T, class U>
bool PDFChangeValue(U* newValue, TPDFPtr<T>& field) noexcept
{
    if (field.Get() == newValue)
        return false;
    field = TPDFPtr<T>(newValue);
    return true;
}

inline void PDFFreeObject(const TPDFReferencedObject* object) noexcept
{
    if (object)
        object->Release();
}

} // namespace quillan
