#include "kit/qt/refused_threads.h"

#include <dlfcn.h>
#include <pthread.h>

#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace kuralim::kit {
namespace {

std::atomic<const char*> refused = "";
/// How many more are refused before the rest may start; all where negative.
std::atomic<int> refusalsLeft = -1;

}  // namespace

RefusedThreads::RefusedThreads(const char* qtClass, int count) {
    refusalsLeft = count;
    refused = qtClass;
}

RefusedThreads::~RefusedThreads() {
    refused = "";
}

}  // namespace kuralim::kit

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Takes the place of the system's for every caller in the test program, Qt among them, and hands on to it.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
    using Start = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto start = reinterpret_cast<Start>(::dlsym(RTLD_NEXT, "pthread_create"));
    namespace kit = kuralim::kit;
    const char* refused = kit::refused;
    Dl_info where{};
    if (*refused != '\0' && ::dladdr(reinterpret_cast<void*>(routine), &where) != 0 && where.dli_fname != nullptr &&
        std::strstr(where.dli_fname, "libQt6Core") != nullptr &&
        std::strcmp(static_cast<QThread*>(argument)->metaObject()->className(), refused) == 0 &&
        kit::refusalsLeft != 0) {
        if (kit::refusalsLeft > 0) {
            --kit::refusalsLeft;
        }
        return EAGAIN;
    }
    return start(thread, attributes, routine, argument);
}
#endif
