// Owning, intrusive smart pointer for reference-counted interfaces.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/media/com/Unknown.h"

template <class T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a reference of its own on p.
    explicit ComPtr(T* p) noexcept : m_p(p) { AddRefIfSet(); }
    ComPtr(const ComPtr& other) noexcept : m_p(other.m_p) { AddRefIfSet(); }
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& other) noexcept : m_p(other.get())
    {
        AddRefIfSet();
    }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& other) noexcept
    {
        if (this != &other)
            ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    // Adopts a reference the caller already owns, without adding one.
    static ComPtr Adopt(T* p) noexcept
    {
        ComPtr result;
        result.m_p = p;
        return result;
    }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Releases what is held and gives the address for an out-parameter that hands over a reference.
    T** put() noexcept
    {
        reset();
        return &m_p;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

    // Gives up ownership: the caller now owns the reference.
    T* detach() noexcept { return std::exchange(m_p, nullptr); }

    void reset() noexcept
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    void swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

    // Queries the held object for another interface.
    template <class U>
    HRESULT As(ComPtr<U>& out) const
    {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(U::kIid, out.put_void());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.m_p == nullptr; }

private:
    void AddRefIfSet() noexcept
    {
        if (m_p)
            m_p->AddRef();
    }

    T* m_p = nullptr;
};

// Queries any interface pointer for U; an empty pointer when it does not give U.
template <class U, class T>
ComPtr<U> QueryAs(T* from)
{
    ComPtr<U> out;
    if (from)
        from->QueryInterface(U::kIid, out.put_void());
    return out;
}

// Makes an object whose construction gave it a count of 1 into an owning pointer.
template <class T, class... Args>
ComPtr<T> MakeCom(Args&&... args)
{
    return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}
