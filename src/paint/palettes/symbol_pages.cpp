#include "paint/palettes/symbol_pages.h"

#include <algorithm>

namespace kuralim::paint {

SymbolPages::SymbolPages(const Sjis& symbols, int perPage, bool wraps) : m_pages(1), m_wraps(wraps) {
    for (const std::uint16_t code : symbols.Codes()) {
        if (std::ssize(m_pages.back()) >= perPage) {
            m_pages.emplace_back();
        }
        if (code == ' ') {
            m_pages.emplace_back();
        } else {
            m_pages.back().push_back(Sjis().AppendCode(code));
        }
    }
    if (m_pages.size() > 1 && m_pages.back().empty()) {
        m_pages.pop_back();
    }
}

void SymbolPages::Turn(int step) {
    const int count = static_cast<int>(m_pages.size());
    m_current = m_wraps ? (m_current + step + count) % count : std::clamp(m_current + step, 0, count - 1);
}

}  // namespace kuralim::paint
