#pragma once

#include <vector>

#include "base/sjis.h"

namespace kuralim::paint {

/// The symbols of the symbol palette, a page at a time.
class SymbolPages {
public:
    /// Each character of `symbols` is one; a blank ends its page. With `wraps`, paging goes round at either end.
    SymbolPages(const Sjis& symbols, int perPage, bool wraps);

    /// At most `perPage` symbols.
    const std::vector<Sjis>& Current() const { return m_pages[m_current]; }
    /// One page forwards or backwards.
    void Turn(int step);

private:
    std::vector<std::vector<Sjis>> m_pages;
    int m_current = 0;
    bool m_wraps;
};

}  // namespace kuralim::paint
