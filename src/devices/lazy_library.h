#pragma once

#include <initializer_list>
#include <vector>

namespace kuralim::desktop {

/// The base of a table of functions from shared libraries that most runs never need. Linked in the usual way, they
/// would slow down every start. The libraries are loaded with the table, and stay.
class LazyLibrary {
public:
    /// False when a library or a function is missing; call nothing then.
    bool IsLoaded() const { return m_whole; }

protected:
    explicit LazyLibrary(std::initializer_list<const char*> files);
    void* Find(const char* function);

private:
    std::vector<void*> m_handles;
    bool m_whole = true;
};

/// Declares a member of such a table, with the name and type that the library's header gives the function.
/// `name` is a bare name, so it cannot be put in brackets.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KURALIM_LAZY_FUNCTION(name) decltype(&::name) name = reinterpret_cast<decltype(&::name)>(Find(#name))

}  // namespace kuralim::desktop
