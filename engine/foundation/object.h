// The root of every data-driven object: an intrusive reference count, the two construction
// hooks that init strings drive, and Ref<T>, the smart pointer that holds references.
// Interfaces inherit virtually from TAbstractObject, so one object answers several interfaces
// and every Ref to any of them reaches the same count.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace glint {

class TAbstractObject {
public:
    TAbstractObject() = default;
    TAbstractObject(const TAbstractObject&) = delete;
    TAbstractObject& operator=(const TAbstractObject&) = delete;
    virtual ~TAbstractObject() = default;

    // NOTE: not atomic; the program is single-threaded (the audio callback touches only the
    // mixer's own state and never an object of this model).
    void AddRef() const noexcept { ++m_refCount; }
    void Release() const noexcept
    {
        if (--m_refCount == 0) delete this;
    }
    int GetRefCount() const noexcept { return m_refCount; }

    // Subclasses set defaults here; an override calls the inherited Init first.
    virtual void Init() {}
    // One pair of the init string; names a class does not know are ignored.
    virtual void SetInitParam(const std::string& name, const std::string& value);

    // Init, then SetInitParam for each pair of the init string in text order. Called once by
    // Create (and by the class registry) right after the constructor.
    void Construct(std::string_view initString);

private:
    mutable int m_refCount = 0;
};

// Owns one reference to a TAbstractObject descendant (or an interface of one).
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Explicit, so that a raw owner link never becomes an owning reference by accident.
    explicit Ref(T* p) noexcept : m_p(p) { Acquire(); }
    Ref(const Ref& other) noexcept : m_p(other.m_p) { Acquire(); }
    Ref(Ref&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : m_p(other.Get())
    {
        Acquire();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : m_p(other.Detach())
    {
    }
    ~Ref() { Drop(); }

    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    T* Get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(m_p, nullptr); }
    void Reset() noexcept
    {
        Drop();
        m_p = nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

private:
    void Acquire() const noexcept
    {
        if (m_p) static_cast<const TAbstractObject*>(m_p)->AddRef();
    }
    void Drop() const noexcept
    {
        if (m_p) static_cast<const TAbstractObject*>(m_p)->Release();
    }
    T* m_p = nullptr;
};

// "Does this object answer interface I": nothing when it does not.
template <class I, class T>
Ref<I> Query(const Ref<T>& object)
{
    return Ref<I>(dynamic_cast<I*>(object.Get()));
}
template <class I, class T>
Ref<I> Query(T* object)
{
    return Ref<I>(dynamic_cast<I*>(object));
}

// Constructs T and runs its construction hooks with the init string.
template <class T>
Ref<T> Create(std::string_view initString = {})
{
    Ref<T> object(new T());
    object->Construct(initString);
    return object;
}

} // namespace glint
