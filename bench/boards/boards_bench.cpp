#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "base/files.h"
#include "base/format.h"
#include "client/boards/board/board_screen.h"
#include "client/boards/board/posting.h"
#include "desktop/application.h"
#include "kit/client/school_pc.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/qt/widgets.h"

namespace kuralim::client {
namespace {

constexpr int kPosts = 2000;
constexpr int kThreads = 400;
constexpr int kRuns = 5;

/// Every post beyond the first of its thread answers the one before it in that thread.
void FillBoard(const kit::School& school) {
    Sjis text = Format("[BBS2]\r\nEnd=%d\r\n", kPosts);
    for (int number = 1; number <= kPosts; ++number) {
        CTagRecord post{{"FILE", Format("B%07d", number)},
                        {"TITL", Format("かんさつ日記 %d", number * 7919 % kPosts)},
                        {"MSGI", Format("20260408.B0001.%d@0300000001", number)},
                        {"DATE", Format("202604%02d%02d%02d00", 1 + number / 100, number % 24, number % 60)},
                        {"FRMB", "30102"},
                        {"FRMN", "石川　ひなた"},
                        {"SCLN", "みどり小学校"},
                        {"SCLT", "0300000001"}};
        if (number > kThreads) {
            post.Set("IRPY", Format("20260408.B0001.%d@0300000001", number - kThreads));
        }
        text += Format("BBS%07d=240002,%d,%s\r\n", number, number % 40, *post.Build());
    }
    school.Put(school.KuralimPath() / "BBS/B0001.INI", text);
}

void MeasureBoard(kit::SchoolPc& pc) {
    CBoardDlg screen(nullptr, pc.state);
    screen.show();
    auto& posts = kit::Control<RowList>(screen, "掲示");
    const auto fetch = [&] {
        pc.state.boardStamps.clear();
        screen.Load();
        screen.grab();
    };
    bench::Report("Board of 2,000 threaded posts: fetched and shown", bench::Milliseconds(fetch, kRuns), 200, "ms");
    bench::Require(posts.Count() == kPosts, "the board lists every post");

    double slowest = 0;
    for (int column = 0; column < posts.model()->columnCount(); ++column) {
        const auto sort = [&] {
            posts.SortBy(column);
            screen.grab();
        };
        slowest = std::max(slowest, bench::Milliseconds(sort, kRuns));
    }
    bench::Report("Board of 2,000 threaded posts: sorted, slowest column", slowest, 50, "ms");
}

void MeasureUpload(kit::SchoolPc& pc) {
    constexpr std::size_t kSize = 10 * 1024 * 1024;
    const Path note = kit::NoteBuilder().Attachment("AVI", Bytes(kSize, 'x')).Save(pc.temp / "BIG.NTD");
    const Path stored = pc.school.NetworkPath() / Format("BBS/B0001/B%07d.NTD", kPosts + 1);
    QElapsedTimer clock;
    double arrival = 0;
    // The event loop first runs when the picture story begins.
    QTimer::singleShot(0, [&] {
        arrival = static_cast<double>(clock.elapsed());
        bench::Require(Inspect(stored).value_or(FileInfo()).size > kSize, "the server holds the whole note");
    });
    clock.start();
    bench::Require(CPostProgressDlg(nullptr, pc.state.link).Send(note, "全校", NewPostRecord("動画")), "it is posted");
    bench::Report("Posting a 10 MB note: until the server has it", arrival, 500, "ms");
}

}  // namespace
}  // namespace kuralim::client

int main(int argc, char** argv) {
    using namespace kuralim;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();
    kit::SchoolPc pc;
    client::FillBoard(pc.school);
    pc.LogIn(kit::kPupil);
    client::MeasureBoard(pc);
    client::MeasureUpload(pc);
}
