#pragma once

#include <QString>

#include "base/path.h"
#include "base/sjis.h"

// Where Kuralim's text meets Qt's. Convert only to show or to take input; keep the stored bytes for everything else.

namespace kuralim {

QString ToQt(const Sjis& text);

/// Composes to NFC first, and drops what CP932 cannot hold.
Sjis ToSjis(const QString& text);

/// The name on disk, for Qt's file classes.
QString ToQtPath(const Path& path);

Path ToPath(const QString& fileName);

}  // namespace kuralim
