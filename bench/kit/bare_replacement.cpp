#include "kit/bare_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "base/files.h"
#include "kit/figures.h"

namespace kuralim::bench {

std::vector<double> BareReplacements(const std::vector<Path>& files, int runs) {
    struct Bare {
        Bytes bytes;
        std::string name;
        int replaced = -1;
        std::vector<double> times;
    };
    std::vector<Bare> bare(files.size());
    for (std::size_t each = 0; each < files.size(); ++each) {
        Result<Bytes> bytes = ReadFile(files[each]);
        Require(bytes.Ok(), "reading " + files[each].Utf8());
        bare[each].bytes = *std::move(bytes);
        bare[each].name = files[each].Native() + ".bare";
    }
    for (int run = 0; run < runs; ++run) {
        for (Bare& file : bare) {
            const std::string beside = file.name + ".new";
            file.times.push_back(Milliseconds([&] {
                const int written = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                const bool done =
                    ::write(written, file.bytes.data(), file.bytes.size()) == static_cast<ssize_t>(file.bytes.size()) &&
                    ::fdatasync(written) == 0 && ::rename(beside.c_str(), file.name.c_str()) == 0;
                Require(done, "a bare replacement of " + file.name);
                ::close(file.replaced);
                file.replaced = written;
            }));
        }
    }
    std::vector<double> medians;
    for (Bare& file : bare) {
        ::close(file.replaced);
        ::unlink(file.name.c_str());
        std::sort(file.times.begin(), file.times.end());
        medians.push_back(file.times[file.times.size() / 2]);
    }
    return medians;
}

}  // namespace kuralim::bench
