// Base for implementations: an atomic reference count and QueryInterface over a list of interfaces.
#pragma once

#include <atomic>
#include <tuple>
#include <type_traits>

#include "platform/media/com/Unknown.h"

// The reference count of an object, starting at 1 for its creator. Derived classes are
// always made on the heap and destroyed by the last Release.
class RefCount {
public:
    ULONG Increment() noexcept { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Decrement() noexcept { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    ULONG Value() const noexcept { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<ULONG> m_count{1};
};

// True when a query for iid may be answered by I: its own identifier or that of an interface
// it extends (an interface that extends another names it as BaseInterface).
template <class I>
constexpr bool InterfaceAnswers(REFIID iid)
{
    if (iid == I::kIid)
        return true;
    if constexpr (requires { typename I::BaseInterface; })
        return InterfaceAnswers<typename I::BaseInterface>(iid);
    else
        return false;
}

// For a QueryInterface override that adds interface I to those its base answers: when iid is
// I's own identifier, hands out self as an I with a new reference and returns true.
template <class I, class T>
bool QueryAddedInterface(T* self, REFIID iid, void** object)
{
    if (!(iid == I::kIid))
        return false;
    I* answer = static_cast<I*>(self);
    answer->AddRef();
    *object = answer;
    return true;
}

// Implements IUnknown for a class deriving from one or more interfaces.
// A derived class that gives further interfaces overrides QueryInterface and calls
// QueryListed first. The first interface of the list stands for IUnknown.
template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override { return QueryListed(iid, object); }
    ULONG AddRef() override { return m_refs.Increment(); }
    ULONG Release() override
    {
        const ULONG left = m_refs.Decrement();
        if (left == 0)
            delete this;
        return left;
    }

    ULONG RefCountForTesting() const { return m_refs.Value(); }

protected:
    virtual ~ComObject() = default;

    HRESULT QueryListed(REFIID iid, void** object)
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(static_cast<First*>(this));
        } else {
            (TryInterface<Interfaces>(iid, object) || ...);
        }
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

private:
    template <class I>
    bool TryInterface(REFIID iid, void** object)
    {
        if (InterfaceAnswers<I>(iid)) {
            *object = static_cast<I*>(this);
            return true;
        }
        return false;
    }

    RefCount m_refs;
};
