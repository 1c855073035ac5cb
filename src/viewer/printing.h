#pragma once

#include <QString>
#include <array>
#include <string_view>

#include "base/path.h"
#include "viewer/document.h"
#include "viewer/note_file.h"

class QWidget;

namespace kuralim::viewer {

/// Said where a job cannot begin, also for want of memory.
inline constexpr char kJobNotStarted[] = "印刷ｼﾞｮﾌﾞを開始できませんでした。";

/// Asks how to print the open note and prints it. Printing lives in a module beside the program that is loaded at the
/// first print: linked in, Qt's printing would be loaded at every start. False when the viewer is to end: there is no
/// default printer, and the reader has been told so.
bool StartPrinting(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage);

/// What the module exports.
using PrintEntry = bool (*)(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage);
inline constexpr char kPrintModule[] = "libkrbrows_print.so";
inline constexpr char kPrintEntry[] = "KuralimPrintNote";

/// The module works on the program's own data and calls the program's code, so it must come from the same build: one
/// left over from another version would crash rather than print.
struct PrintBuild {
    std::array<char, 16> version{};
    std::size_t document = 0;
    std::size_t note = 0;

    bool operator==(const PrintBuild&) const = default;
};
using PrintBuildEntry = void (*)(PrintBuild* build);
inline constexpr char kPrintBuildEntry[] = "KuralimPrintBuild";

/// Evaluated where it is used, so that the program and the module each give their own.
consteval PrintBuild MakePrintBuild(std::string_view version) {
    PrintBuild build;
    for (std::size_t index = 0; index < version.size() && index + 1 < build.version.size(); ++index) {
        build.version[index] = version[index];
    }
    build.document = sizeof(CKrbrowsDoc);
    build.note = sizeof(CNoteFile);
    return build;
}

/// The entry of the printing module `file`; null, and the reason in `error`, when the file is missing, cannot be
/// loaded or comes from another build.
PrintEntry LoadPrintModule(const Path& file, QString& error);

}  // namespace kuralim::viewer
