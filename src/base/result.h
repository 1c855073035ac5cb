#pragma once

#include <cerrno>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace kuralim {

/// Success, or an errno value that says what went wrong, with the words of the code that failed where the number
/// alone would not tell the reader enough, such as which file was refused and why. True means success.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status Error(int errorNumber) { return Status(errorNumber); }
    /// `words` are for whoever reads the failure, such as the administrator in a log.
    static Status Error(int errorNumber, std::string words);
    /// What the last system call left in errno.
    static Status LastError() { return Status(errno != 0 ? errno : EIO); }
    /// Data that is there but makes no sense.
    static Status Damaged() { return Status(EBADMSG); }

    explicit operator bool() const { return Ok(); }
    bool Ok() const { return m_error == 0; }
    int Code() const { return m_error; }
    bool IsNotFound() const { return m_error == ENOENT || m_error == ENOTDIR; }
    bool IsExisting() const { return m_error == EEXIST; }
    bool IsDenied() const { return m_error == EACCES || m_error == EROFS || m_error == EPERM; }
    bool IsDiskFull() const { return m_error == ENOSPC || m_error == EDQUOT; }
    bool IsTimedOut() const { return m_error == ETIMEDOUT; }
    bool IsDamaged() const { return m_error == EBADMSG; }
    /// The words the failure carries, or else the system's wording; for logs.
    std::string Message() const;
    /// Says that a failure changes nothing for the caller, as when tidying up.
    void Ignore() const {}

private:
    explicit Status(int errorNumber) : m_error(errorNumber) {}

    int m_error = 0;
    /// Shared, so that passing a failure on copies no text; none on success.
    std::shared_ptr<const std::string> m_words;
};

std::ostream& operator<<(std::ostream& stream, const Status& status);

/// A value, or the reason why there is none.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Status failure) : m_failure(failure) {}

    explicit operator bool() const { return Ok(); }
    bool Ok() const { return m_value.has_value(); }
    Status Error() const { return m_failure; }

    T& operator*() & { return m_value.value(); }
    const T& operator*() const& { return m_value.value(); }
    T operator*() && { return std::move(m_value).value(); }
    T* operator->() { return &m_value.value(); }
    const T* operator->() const { return &m_value.value(); }
    T ValueOr(T fallback) const& { return m_value.value_or(std::move(fallback)); }
    T ValueOr(T fallback) && { return std::move(m_value).value_or(std::move(fallback)); }

private:
    std::optional<T> m_value;
    Status m_failure;
};

}  // namespace kuralim
