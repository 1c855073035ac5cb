#include <sys/resource.h>

#include <QGuiApplication>

#include "base/files.h"
#include "kit/figures.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/web_school.h"

using namespace kuralim;

namespace {

constexpr int kFewNotes = 100;
constexpr int kManyNotes = 1000;

double Convert(const kit::WebSchool& school) {
    return bench::Milliseconds([&] {
        Result<Process> converter = Process::Start(kit::BuiltProgram("KRWEBGEN"), {}, {school.Environment()});
        bench::Require(converter && converter->Wait() == 0, "running the converter");
    });
}

double Publish(const kit::WebSchool& school, int count) {
    kit::NoteBuilder note("あさがおのかんさつ");
    note.Drawing(kit::ArtworkPng("mascot/happy", kPageHeight));
    for (int line = 0; line < 10; ++line) {
        note.Text("５月１０日にたねをまきました。ふたばが出たのは、一週間あとです。\n");
    }
    school.AddPosts(note, {}, count);
    school.Put(school.WebSettings().FilePath(), "[STANDARD]\r\nWHO=ON\r\n[BBS]\r\nHTML0001=ON\r\n");
    const double time = Convert(school);
    bench::Require(std::ssize(ListSubfolders(school.HTTPPath() / "bbs/n000001")) == count, "publishing every note");
    return time;
}

double PeakMegabytesOfChildren() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const double few = Publish(kit::WebSchool(), kFewNotes);
    const kit::WebSchool school;
    const double many = Publish(school, kManyNotes);
    bench::Report("Publish 1,000 notes with a drawing", many / 1000, 20, "s");
    bench::Report("Publish 1,000 notes with a drawing: memory", PeakMegabytesOfChildren(), 200, "MB");
    bench::ReportAgainst("Publish a note among 1,000", many / kManyNotes, 1.2, "among 100", few / kFewNotes, "ms");
    bench::Report("Convert an unchanged site of 1,000 notes", Convert(school), 1000, "ms");
}
