#pragma once

#include <QDialog>
#include <array>
#include <optional>

#include "base/sjis.h"

class QButtonGroup;

namespace kuralim::client {

inline constexpr int kNoSticker = 0;
/// A board defines stickers 1 to 6, of which teachers hand out these.
inline constexpr int kFirstSticker = 3;
inline constexpr int kLastSticker = 6;

/// What stickers 1 to 6 mean on a board.
using StickerTexts = std::array<Sjis, kLastSticker>;

QString StickerPicture(int sticker);

class CStickerDlg : public QDialog {
public:
    CStickerDlg(QWidget* parent, int sticker, const StickerTexts& texts);

    /// The chosen sticker, `kNoSticker` included; nothing when cancelled.
    std::optional<int> Ask();

private:
    QButtonGroup* m_choices;
};

}  // namespace kuralim::client
