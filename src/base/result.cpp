#include "base/result.h"

#include <ostream>
#include <system_error>

namespace kuralim {

Status Status::Error(int errorNumber, std::string words) {
    Status status(errorNumber);
    if (!words.empty()) {
        status.m_words = std::make_shared<const std::string>(std::move(words));
    }
    return status;
}

std::string Status::Message() const {
    return m_words ? *m_words : std::generic_category().message(m_error);
}

std::ostream& operator<<(std::ostream& stream, const Status& status) {
    return stream << status.Message();
}

}  // namespace kuralim
