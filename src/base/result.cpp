#include "base/result.h"

#include <ostream>
#include <system_error>

namespace kuralim {

std::string Status::Message() const {
    return std::generic_category().message(m_error);
}

std::ostream& operator<<(std::ostream& stream, const Status& status) {
    return stream << status.Message();
}

}  // namespace kuralim
