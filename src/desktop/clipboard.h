#pragma once

#include <QImage>

#include "base/bytes.h"
#include "base/sjis.h"

namespace kuralim::desktop {

/// What one copy command offers; empty members are left out.
struct ClipboardContents {
    Sjis text;  ///< With CR LF line ends.
    QImage picture;
    Bytes styledText;  ///< The editor's own format, "KRWRITE".
};

/// On X11 the clipboard ends with the program that filled it. So what a program still holds when it quits is left in
/// TEMP, and the functions below fall back on it while the clipboard is empty or holds only its plain text.
void PutOnClipboard(const ClipboardContents& contents);
/// Removes what was left in TEMP, and what this program itself has copied, before someone else uses the PC.
void ForgetCopies();

bool ClipboardHasText();
bool ClipboardHasPicture();
bool ClipboardHasStyledText();
bool ClipboardHasMetafile();

/// With CR LF line ends, and without what CP932 cannot hold.
Sjis ClipboardText();
/// Opaque: what was transparent is white.
QImage ClipboardPicture();
/// Comes from another process: check its length.
Bytes ClipboardStyledText();
/// The bytes of an EMF file.
Bytes ClipboardMetafile();

}  // namespace kuralim::desktop
