#include "devices/lazy_library.h"

#include <dlfcn.h>

namespace kuralim::desktop {

LazyLibrary::LazyLibrary(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        if (void* handle = ::dlopen(file, RTLD_LAZY | RTLD_GLOBAL)) {
            m_handles.push_back(handle);
        }
    }
}

void* LazyLibrary::Find(const char* function) {
    for (void* handle : m_handles) {
        if (void* address = ::dlsym(handle, function)) {
            return address;
        }
    }
    m_whole = false;
    return nullptr;
}

}  // namespace kuralim::desktop
