#include "kit/qt/failing_writer.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <new>
#include <stdexcept>

namespace kuralim::kit {
namespace {

/// Page contents and font subsets stay below it; a page image's samples lie far beyond.
constexpr qsizetype kLargeStream = 1 << 20;

std::atomic<bool> failing = false;
std::atomic<bool> thrown = false;
std::atomic<int> left = 0;
std::atomic<bool> struck = false;

}  // namespace

FailingWriter::FailingWriter(Lack lack, int after) {
    struck = false;
    left = after;
    thrown = lack == Lack::Thrown;
    failing = true;
}

FailingWriter::~FailingWriter() {
    failing = false;
}

bool FailingWriter::Struck() const {
    return struck;
}

}  // namespace kuralim::kit

// Takes the place of Qt's own for every caller in the test program, Qt's writer among them, and hands on to it.
QByteArray qCompress(const uchar* data, qsizetype nbytes, int compressionLevel) {
    using Compress = QByteArray (*)(const uchar*, qsizetype, int);
    static const auto qts = reinterpret_cast<Compress>(::dlsym(RTLD_NEXT, "_Z9qCompressPKhxi"));
    if (qts == nullptr) {
        throw std::runtime_error("Qt's qCompress cannot be found");
    }
    namespace kit = kuralim::kit;
    if (kit::failing && nbytes >= kit::kLargeStream && kit::left-- <= 0) {
        kit::struck = true;
        if (kit::thrown) {
            throw std::bad_alloc();
        }
        qWarning("qCompress: Not enough memory");
        return {};
    }
    return qts(data, nbytes, compressionLevel);
}
