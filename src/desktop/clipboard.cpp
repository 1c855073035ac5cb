#include "desktop/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <array>

#include "base/files.h"
#include "base/places.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

constexpr const char* kStyledTextFormat = "KRWRITE";
constexpr std::array kMetafileFormats{"image/emf", "image/x-emf"};

Path KeptFile(const Path& name) {
    return TempFolder() / "clipboard" / name;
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
                                ReadText(KeptFile("text")).ValueOr({}) == ClipboardText());
}

void KeepForLaterPrograms(const ClipboardContents& contents) {
    QBuffer picture;
    if (!contents.picture.isNull()) {
        contents.picture.save(&picture, "PNG");
    }
    const auto keep = [](const Path& name, ByteView bytes) {
        (bytes.empty() ? RemoveFile(KeptFile(name)) : ReplaceFile(KeptFile(name), bytes)).Ignore();
    };
    MakeFolders(KeptFile({})).Ignore();
    keep("text", contents.text.View());
    keep("picture", BytesOf(picture.data()));
    keep("styled", contents.styledText);
}

}  // namespace

void PutOnClipboard(const ClipboardContents& contents) {
    RemoveTree(KeptFile({})).Ignore();  // The files that an older clip refers to may have been replaced.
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
    RemoveTree(KeptFile({})).Ignore();
    if (QGuiApplication::clipboard()->ownsClipboard()) {
        QGuiApplication::clipboard()->clear();
    }
}

bool ClipboardHasText() {
    const QMimeData* offer = Offer();
    return offer != nullptr ? offer->hasText() : IsFile(KeptFile("text"));
}

bool ClipboardHasPicture() {
    const QMimeData* offer = Offer();
    return offer != nullptr ? offer->hasImage() : IsFile(KeptFile("picture"));
}

bool ClipboardHasStyledText() {
    if (IsKeptClipCurrent()) {
        return IsFile(KeptFile("styled"));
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
        return ReadText(KeptFile("text")).ValueOr({});
    }
    return ToSjis(offer->text().replace("\r\n", "\n").replace("\n", "\r\n"));
}

QImage ClipboardPicture() {
    const QMimeData* offer = Offer();
    const QImage picture =
        offer != nullptr ? offer->imageData().value<QImage>() : QImage(ToQtPath(KeptFile("picture")), "PNG");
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
    return offer != nullptr ? BytesOf(offer->data(kStyledTextFormat)) : ReadFile(KeptFile("styled")).ValueOr({});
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
