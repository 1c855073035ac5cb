#include "desktop/clipboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <array>

#include "base/descriptor.h"
#include "base/files.h"
#include "base/places.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

constexpr const char* kStyledTextFormat = "KRWRITE";
constexpr std::array kMetafileFormats{"image/emf", "image/x-emf"};

/// Where what a program held when it quit is kept, for this user's eyes alone; empty where no folder can be had.
Path KeptFolder(bool make) {
    return OwnTempFolder("clipboard", make);
}

/// Empty without a folder: then nothing is kept nor found.
Path KeptFile(const Path& name) {
    const Path folder = KeptFolder(false);
    return folder.empty() ? Path() : folder / name;
}

/// What is kept as `name`, read as the file that is there, never through a link put in its place.
Bytes ReadKept(const Path& name) {
    const Path path = KeptFile(name);
    const Descriptor file(path.empty() ? -1
                                       : ::open(path.Native().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat about {};
    if (!file.IsOpen() || ::fstat(file.Number(), &about) != 0 || !S_ISREG(about.st_mode)) {
        return {};
    }
    Bytes bytes;
    std::array<std::uint8_t, 65536> buffer;
    for (ssize_t count; (count = ::read(file.Number(), buffer.data(), buffer.size())) > 0;) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
    }
    return bytes;
}

bool IsKept(const Path& name) {
    const Path path = KeptFile(name);
    struct stat about {};
    return !path.empty() && ::lstat(path.Native().c_str(), &about) == 0 && S_ISREG(about.st_mode);
}

void ForgetKeptFiles() {
    if (const Path folder = KeptFolder(false); !folder.empty()) {
        RemoveTree(folder).Ignore();
    }
}

Bytes BytesOf(const QByteArray& data) {
    return {data.begin(), data.end()};
}

/// Null while nobody offers anything.
const QMimeData* Offer() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && !data->formats().isEmpty() ? data : nullptr;
}

/// A clipboard manager may take over nothing but the plain text of a program that quits.
bool IsKeptClipCurrent() {
    const QMimeData* offer = Offer();
    return offer == nullptr || (!offer->hasFormat(kStyledTextFormat) && offer->hasText() &&
                                Sjis::FromBytes(ReadKept("text")) == ClipboardText());
}

void KeepForLaterPrograms(const ClipboardContents& contents) {
    QBuffer picture;
    if (!contents.picture.isNull()) {
        contents.picture.save(&picture, "PNG");
    }
    const Path folder = KeptFolder(true);
    if (folder.empty()) {
        return;
    }
    const auto keep = [&](const Path& name, ByteView bytes) {
        (bytes.empty() ? RemoveFile(folder / name) : ReplaceFile(folder / name, bytes)).Ignore();
    };
    keep("text", contents.text.View());
    keep("picture", BytesOf(picture.data()));
    keep("styled", contents.styledText);
}

}  // namespace

void PutOnClipboard(const ClipboardContents& contents) {
    ForgetKeptFiles();  // The files that an older clip refers to may have been replaced.
    auto* data = new QMimeData;
    if (!contents.text.empty()) {
        data->setText(ToQt(contents.text).replace("\r\n", "\n"));
    }
    if (!contents.picture.isNull()) {
        data->setImageData(contents.picture);
    }
    if (!contents.styledText.empty()) {
        data->setData(kStyledTextFormat, {AsChars(contents.styledText).data(), std::ssize(contents.styledText)});
    }
    // Qt destroys `data`, and with it this connection, when something else takes the clipboard.
    QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, data, [contents] { KeepForLaterPrograms(contents); });
    QGuiApplication::clipboard()->setMimeData(data);
}

void ForgetCopies() {
    ForgetKeptFiles();
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        QGuiApplication::clipboard()->clear();
    }
}

bool ClipboardHasText() {
    const QMimeData* offer = Offer();
    return offer != nullptr ? offer->hasText() : IsKept("text");
}

bool ClipboardHasPicture() {
    const QMimeData* offer = Offer();
    return offer != nullptr ? offer->hasImage() : IsKept("picture");
}

bool ClipboardHasStyledText() {
    if (IsKeptClipCurrent()) {
        return IsKept("styled");
    }
    const QMimeData* offer = Offer();
    return offer != nullptr && offer->hasFormat(kStyledTextFormat);
}

bool ClipboardHasMetafile() {
    const QMimeData* offer = Offer();
    return offer != nullptr &&
           std::ranges::any_of(kMetafileFormats, [offer](const char* format) { return offer->hasFormat(format); });
}

Sjis ClipboardText() {
    const QMimeData* offer = Offer();
    if (offer == nullptr) {
        return Sjis::FromBytes(ReadKept("text"));
    }
    return ToSjis(offer->text().replace("\r\n", "\n").replace("\n", "\r\n"));
}

QImage ClipboardPicture() {
    const QMimeData* offer = Offer();
    const Bytes kept = offer != nullptr ? Bytes() : ReadKept("picture");
    const QImage picture = offer != nullptr ? offer->imageData().value<QImage>()
                                            : QImage::fromData(kept.data(), static_cast<int>(kept.size()), "PNG");
    if (!picture.hasAlphaChannel()) {
        return picture.convertToFormat(QImage::Format_RGB32);
    }
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(opaque.rect(), picture);
    return opaque;
}

Bytes ClipboardStyledText() {
    const QMimeData* offer = IsKeptClipCurrent() ? nullptr : Offer();
    return offer != nullptr ? BytesOf(offer->data(kStyledTextFormat)) : ReadKept("styled");
}

Bytes ClipboardMetafile() {
    const QMimeData* offer = Offer();
    for (const char* format : kMetafileFormats) {
        if (offer != nullptr && offer->hasFormat(format)) {
            return BytesOf(offer->data(format));
        }
    }
    return {};
}

}  // namespace kuralim::desktop
