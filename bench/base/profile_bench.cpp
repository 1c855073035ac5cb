#include <sys/stat.h>

#include "base/format.h"
#include "base/profile.h"
#include "kit/figures.h"
#include "kit/places.h"

using namespace kuralim;

int main() {
    constexpr int kReads = 100'000;
    Sjis text;
    for (int member = 0; text.size() < 1024 * 1024; ++member) {
        text += Format("[Member %d]\r\nName=やまだ たろう\r\nNumber=%d\r\n", member, member);
    }
    const kit::ScratchFolder folder;
    const Profile profile(folder.Put("LARGE.INI", text));
    const std::string name = profile.FilePath().Native();
    bench::Require(profile.GetInt("Member 9000", "Number") == 9000, "reading the key");

    const auto microsecondsEach = [](const auto& work) {
        const auto many = [&] {
            for (int i = 0; i < kReads; ++i) {
                work();
            }
        };
        return bench::Milliseconds(many, 5) * 1000 / kReads;
    };
    const std::uint64_t parses = Profile::ParseCount();
    struct stat about {};
    bench::ReportAgainst("Read a key of an unchanged 1 MB INI file",
                         microsecondsEach([&] { profile.Get("Member 9000", "Number"); }), 3, "stat",
                         microsecondsEach([&] { ::stat(name.c_str(), &about); }), "µs");
    bench::Report("Parses caused by those reads", static_cast<double>(Profile::ParseCount() - parses), 0, "");
}
