#include "client/map/background.h"

#include "base/file.h"
#include "base/files.h"
#include "base/places.h"
#include "base/profile.h"
#include "client/map/card.h"
#include "client/shell/state/client_state.h"
#include "pictures/bmp.h"
#include "pictures/color_reduction.h"
#include "pictures/drawing.h"
#include "pictures/picture_loader.h"

namespace kuralim::client {
namespace {

constexpr char kCountSection[] = "MapCount";
constexpr char kConverted[] = ".bmp";
constexpr char kUnconverted[] = ".png";
constexpr char kWritten[] = ".new";

Profile CountFile() {
    return Profile(TempFolder() / "MAPCOUNT.ini");
}

/// The name comes from the server and goes into paths.
Sjis FolderName(const CurrentDatabase& database) {
    return IsPlainName(database.catalog) ? database.catalog : Sjis("MAP");
}

}  // namespace

void MapBackground::LoadBackground() {
    const int counter = AskUpdateCounter().value_or(0);
    const int copied = CountFile().GetInt(kCountSection, FolderName(m_database.Info()));
    if (counter <= 0 || counter != copied || GetBackgroundFile().empty()) {
        DropCopy();
        if (counter > 0 && (pictures::CPictureLoader().PngFileToBmp(SharedFile(), CopyNamed(kConverted)) ||
                            CopyFile(SharedFile(), CopyNamed(kUnconverted)))) {
            RecordCopy(counter);
        }
    }
    Revert();
}

void MapBackground::Revert() {
    m_picture = QImage(kMapSize, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    m_savedColors.clear();
    if (const Path file = GetBackgroundFile(); !file.empty()) {
        m_state.RememberTempFile(file);
        pictures::CPictureLoader().DrawFile(m_picture, file, m_picture.rect(), m_picture.rect());
        constexpr int kPaletteSize = 256;
        m_savedColors =
            pictures::FewColors(pictures::DibFromDC(m_picture), kPaletteSize).value_or(std::vector<pictures::Pixel>());
    }
}

Path MapBackground::SharedFile() const {
    return DatabaseFolder(m_state.settings.config.networkPath, FolderName(m_database.Info())) / "MAP.PNG";
}

std::optional<int> MapBackground::AskUpdateCounter() {
    return m_database.Link().Ask(CommandLine(CommandCode::DbMapUpdate)).Count();
}

bool MapBackground::WriteCopy(const pictures::Dib& picture) {
    // Named for this run, so that the next one removes it if this one is killed before it is kept or dropped.
    Result<OwnFile> written = OwnFile::Make(TempFolder(), FolderName(m_database.Info()), kWritten);
    if (!written) {
        return false;
    }
    m_written = *std::move(written);
    // Written in place, so that the file keeps its lock.
    Result<File> file = File::Open(m_written->Where(), File::Mode::Update);
    if (picture.IsEmpty() || !file || !file->Write(pictures::EncodeBmp(picture)) || !file->Sync()) {
        DropWrittenCopy();
        return false;
    }
    return true;
}

void MapBackground::DropWrittenCopy() {
    m_written.reset();
}

bool MapBackground::KeepCopy(const pictures::Dib& picture, int counter) {
    m_picture = pictures::ToImage(picture).convertToFormat(QImage::Format_RGB32);
    m_savedColors = picture.Palette();
    DropCopy();
    if (!m_written || !MoveFile(m_written->Where(), CopyNamed(kConverted))) {
        DropWrittenCopy();
        return false;
    }
    m_written.reset();
    m_state.RememberTempFile(CopyNamed(kConverted));
    RecordCopy(counter);
    return true;
}

void MapBackground::DropCopy() {
    RemoveFile(CopyNamed(kConverted)).Ignore();
    RemoveFile(CopyNamed(kUnconverted)).Ignore();
}

Path MapBackground::CopyNamed(const Sjis& extension) const {
    return TempFolder() / (FolderName(m_database.Info()) + extension);
}

Path MapBackground::GetBackgroundFile() const {
    for (const Path& file : {CopyNamed(kConverted), CopyNamed(kUnconverted)}) {
        if (IsFile(file)) {
            return file;
        }
    }
    return {};
}

void MapBackground::RecordCopy(int counter) {
    // Without the record the picture is merely fetched once more.
    CountFile().SetInt(kCountSection, FolderName(m_database.Info()), counter).Ignore();
}

}  // namespace kuralim::client
