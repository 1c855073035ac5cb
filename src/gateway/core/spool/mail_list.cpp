#include "gateway/core/spool/mail_list.h"

#include <algorithm>

namespace kuralim::gateway {

void PutInListOrder(std::vector<MailRow>& rows, ListKind kind) {
    constexpr std::size_t kMostRows = 512;
    std::stable_sort(rows.begin(), rows.end(), [kind](const MailRow& left, const MailRow& right) {
        return kind == ListKind::Waiting ? left.dateText < right.dateText : right.dateText < left.dateText;
    });
    rows.resize(std::min(rows.size(), kMostRows));
}

}  // namespace kuralim::gateway
