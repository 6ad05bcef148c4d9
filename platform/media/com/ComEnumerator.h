// ComEnumerator: an enumerator (Next, Skip, Reset, Clone) that walks a list by position.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/media/com/ComObject.h"
#include "platform/media/com/ComPtr.h"

// Interface is the enumerator interface, Item what its Next hands out. The List answers for
// positions 0, 1, 2, ... and is copied by Clone (so it holds what it walks by value, or a
// reference on it):
//   bool Fetch(std::size_t position, Item** item)  gives the caller its own reference to (or
//                                                  copy of) the item there; false past the end
//   bool Has(std::size_t position)                 whether there is an item there
template <class Interface, class Item, class List>
class ComEnumerator final : public ComObject<Interface> {
public:
    explicit ComEnumerator(List list, std::size_t position = 0) : m_list(std::move(list)), m_position(position) {}

    // Hands out up to count items; fetched may be null only when count is 1.
    HRESULT Next(ULONG count, Item** items, ULONG* fetched) override
    {
        if (!items)
            return E_POINTER;
        if (count > 1 && !fetched)
            return E_INVALIDARG;
        ULONG got = 0;
        while (got < count && m_list.Fetch(m_position, &items[got])) {
            ++m_position;
            ++got;
        }
        if (fetched)
            *fetched = got;
        return got == count ? S_OK : S_FALSE;
    }

    HRESULT Skip(ULONG count) override
    {
        ULONG skipped = 0;
        while (skipped < count && m_list.Has(m_position)) {
            ++m_position;
            ++skipped;
        }
        return skipped == count ? S_OK : S_FALSE;
    }

    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }

    HRESULT Clone(Interface** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = MakeCom<ComEnumerator>(m_list, m_position).detach();
        return S_OK;
    }

private:
    List m_list;
    std::size_t m_position;
};
