// Walking the list of device monikers.
#include "platform/media/devices/DeviceMonikerEnum.h"

#include <algorithm>

// Walks a list of monikers with one cursor: Next and Skip move it no further than the end, Reset
// rewinds it, and Clone starts a copy at the same place.
HRESULT DeviceMonikerEnum::Next(ULONG count, IMoniker** monikers, ULONG* fetched)
{
    if (!monikers || (count != 1 && !fetched))
        return E_POINTER;
    ULONG given = 0;
    // With three monikers and the cursor at 2, a count of 5 stores one and returns S_FALSE.
    while (given < count && m_position < m_monikers.size())
        monikers[given++] = ComPtr<IMoniker>(m_monikers[m_position++]).detach();
    if (fetched)
        *fetched = given;
    return given == count ? S_OK : S_FALSE;
}

HRESULT DeviceMonikerEnum::Skip(ULONG count)
{
    const std::size_t left = m_monikers.size() - m_position;
    m_position += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
}

HRESULT DeviceMonikerEnum::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT DeviceMonikerEnum::Clone(IEnumMoniker** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = MakeCom<DeviceMonikerEnum>(m_monikers, m_position).detach();
    return S_OK;
}
