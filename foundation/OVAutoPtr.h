#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// A handle that holds one reference to an OVObject, or nothing. Copying adds a
// reference, destruction releases it, and assignment takes the new reference before it
// drops the old one, so assigning a handle to itself (or to an object that only the old
// value kept alive) is safe.
template <class T>
class OVAutoPtr {
public:
    using element_type = T;

    constexpr OVAutoPtr() noexcept = default;
    constexpr OVAutoPtr(std::nullptr_t) noexcept {}
    OVAutoPtr(T* object) : object_(object) { retain(object_); }
    OVAutoPtr(const OVAutoPtr& other) : object_(other.object_) { retain(object_); }
    OVAutoPtr(OVAutoPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> OVAutoPtr(const OVAutoPtr<U>& other)
        : object_(other.get()) {
        retain(object_);
    }

    template <class U>
    requires std::is_convertible_v<U*, T*> OVAutoPtr(OVAutoPtr<U>&& other)
    noexcept : object_(other.leakRef()) {}

    ~OVAutoPtr() { release(object_); }

    OVAutoPtr& operator=(const OVAutoPtr& other) {
        T* old = object_;
        object_ = other.object_;
        retain(object_);
        release(old);
        return *this;
    }

    OVAutoPtr& operator=(OVAutoPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            release(old);
        }
        return *this;
    }

    OVAutoPtr& operator=(T* object) {
        T* old = object_;
        object_ = object;
        retain(object_);
        release(old);
        return *this;
    }

    OVAutoPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    void reset() { release(std::exchange(object_, nullptr)); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Gives up the handle's reference without releasing it; the caller now owns it.
    [[nodiscard]] T* leakRef() { return std::exchange(object_, nullptr); }

    // A handle to the same object as a derived type, or null when it is not one.
    template <class U>
    OVAutoPtr<U> dynamicCast() const {
        return OVAutoPtr<U>(dynamic_cast<U*>(object_));
    }

    template <class U>
    OVAutoPtr<U> staticCast() const {
        return OVAutoPtr<U>(static_cast<U*>(object_));
    }

private:
    static void retain(T* object) {
        if (object != nullptr) {
            object->AddRef();
        }
    }
    static void release(T* object) {
        if (object != nullptr) {
            object->Release();
        }
    }

    T* object_ = nullptr;
};

template <class T, class U>
bool operator==(const OVAutoPtr<T>& a, const OVAutoPtr<U>& b) {
    return a.get() == b.get();
}

template <class T>
bool operator==(const OVAutoPtr<T>& a, std::nullptr_t) {
    return a.get() == nullptr;
}

template <class T>
bool operator==(const OVAutoPtr<T>& a, const T* b) {
    return a.get() == b;
}

// Creates an object and adopts it: the returned handle holds its first reference.
template <class T, class... Args>
OVAutoPtr<T> OVMake(Args&&... args) {
    return OVAutoPtr<T>(new T(std::forward<Args>(args)...));
}
