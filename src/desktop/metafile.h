#pragma once

#include <QByteArray>
#include <optional>

#include "base/bytes.h"
#include "pictures/dib.h"

namespace kuralim::desktop {

/// An enhanced metafile, converted once by the program emf2svg-conv and then drawn at any size.
class Metafile {
public:
    /// Nothing when the file is damaged, or the program is missing or takes too long.
    static std::optional<Metafile> Open(ByteView file);

    /// Its frame at 96 dpi.
    QSize Size() const { return m_size; }

    /// 32-bit pixels with alpha, transparent where nothing is drawn. Empty for a size that cannot be.
    pictures::Dib Render(QSize size) const;

private:
    QSize m_size;
    QByteArray m_svg;
};

/// Open and Render in one; this is the pictures::MetafileRenderer of all programs.
pictures::Dib RenderMetafile(ByteView file, QSize size);

}  // namespace kuralim::desktop
