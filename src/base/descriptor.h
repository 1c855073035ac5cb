#pragma once

#include <utility>

namespace kuralim {

/// Owns a file descriptor and closes it once.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : m_number(number) {}
    Descriptor(Descriptor&& other) noexcept : m_number(std::exchange(other.m_number, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor() { Close(); }

    bool IsOpen() const { return m_number >= 0; }
    int Number() const { return m_number; }
    void Close();

private:
    int m_number = -1;
};

}  // namespace kuralim
