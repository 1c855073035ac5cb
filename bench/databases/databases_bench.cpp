#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "base/format.h"
#include "client/databases/adding/record_upload.h"
#include "client/databases/entries/database_screen.h"
#include "client/databases/maintenance/record_edit_screen.h"
#include "client/shell/lists/row_list.h"
#include "desktop/application.h"
#include "kit/client/school_pc.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/qt/widgets.h"

namespace kuralim::client {
namespace {

constexpr int kEntries = 2000;
constexpr int kParents = 1500;
constexpr int kRuns = 5;

/// The first 500 parents have a child each, which record maintenance has to fetch one parent at a time.
void FillDatabase(const kit::School& school) {
    kit::ProtocolClient pupil = school.Login(kit::kPupil);
    pupil.CreateDatabase("生き物");
    const Bytes note = kit::NoteBuilder().Encode();
    for (int number = 1; number <= kEntries; ++number) {
        pupil.AddEntry({{"MAJR", Sjis::Number(std::max(number - kParents, 0))},
                        {"TITL", Format("かんさつ日記 %d", number)},
                        {"CAT1", "虫"},
                        {"KEY1", "春"}},
                       note);
    }
}

void Draw(QWidget& screen, int rows) {
    screen.show();
    screen.grab();
    bench::Require(kit::Control<RowList>(screen, "情報").Count() == rows, "every entry is listed");
}

void MeasureOpening(ClientState& state, const CurrentDatabase& database) {
    const auto list = [&] {
        CDatabaseDlg screen(nullptr, state, database, {});
        Draw(screen, kParents);
    };
    bench::Report("Database of 2,000 entries: opened on its list", bench::Milliseconds(list, kRuns), 500, "ms");
    const auto maintenance = [&] {
        CRecordEditDlg screen(nullptr, state, database);
        screen.LoadRecords();
        Draw(screen, kEntries);
    };
    bench::Report("Database of 2,000 entries: opened on record maintenance", bench::Milliseconds(maintenance, kRuns),
                  500, "ms");
}

void MeasureUpload(kit::SchoolPc& pc, const CurrentDatabase& database) {
    constexpr std::size_t kSize = 10 * 1024 * 1024;
    const Path note = kit::NoteBuilder().Attachment("AVI", Bytes(kSize, 'x')).Save(pc.temp / "BIG.NTD");
    OpenDatabase open(pc.state.link, database);
    QElapsedTimer clock;
    double stored = 0;
    // The event loop first runs when the picture story begins.
    QTimer::singleShot(0, [&] { stored = static_cast<double>(clock.elapsed()); });
    clock.start();
    bench::Require(CUploadProgressDlg(nullptr, pc.state).UploadRecord({.note = note}), "it is filed");
    bench::Report("Filing a 10 MB note: until the server has it", stored, 500, "ms");
}

}  // namespace
}  // namespace kuralim::client

int main(int argc, char** argv) {
    using namespace kuralim;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();
    kit::SchoolPc pc;
    pc.LogIn(kit::kTeacher);
    client::FillDatabase(pc.school);
    const client::CurrentDatabase database{.name = "生き物", .number = 1, .showNames = true};
    client::MeasureOpening(pc.state, database);
    client::MeasureUpload(pc, database);
}
