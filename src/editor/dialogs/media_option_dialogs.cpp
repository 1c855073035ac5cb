#include "editor/dialogs/media_option_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "desktop/look.h"
#include "devices/sound_player.h"
#include "devices/video_bar.h"
#include "formats/desk_settings.h"

namespace kuralim::editor {
namespace {

/// Every other entry's index is its number of plays.
constexpr int kEndlessEntry = 0;
constexpr QSize kPictureSize(48, 48);

}  // namespace

CMusicRepeatDlg::CMusicRepeatDlg(QWidget* parent, const DeskSettings& settings, int currentPage, int pageCount)
    : QDialog(parent), m_count(new QComboBox), m_turnPage(new QCheckBox("音楽が終わったら自動で次のページへジャンプ")) {
    const QString question = "音楽を何回ならす？";
    setWindowTitle(question);
    m_count->setAccessibleName("回数");
    m_count->setAccessibleDescription(m_count->accessibleName());
    m_count->addItems(
        {"ずっと", " １回", " ２回", " ３回", " ４回", " ５回", " ６回", " ７回", " ８回", " ９回", "１０回"});
    m_count->setMaxVisibleItems(m_count->count());

    auto* row = new QHBoxLayout;
    row->addWidget(desktop::PictureLabel("common/music", kPictureSize));
    row->addWidget(m_count, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The question also stands in the dialog: a pupil may not read the title bar.
    layout->addWidget(desktop::TextLabel(question, desktop::TextRole::Heading));
    layout->addLayout(row);
    layout->addWidget(m_turnPage);
    desktop::AddDialogButtons(*this, *layout, "次へ");

    m_turnPage->setHidden(!settings.editer.bgmEndToNext);
    m_turnPage->setEnabled(currentPage + 1 < pageCount);
    connect(m_count, &QComboBox::currentIndexChanged, this, [this](int entry) {
        if (entry == kEndlessEntry) {
            m_turnPage->setChecked(false);
        }
    });
    connect(m_turnPage, &QCheckBox::toggled, this, [this](bool on) {
        if (on && m_count->currentIndex() == kEndlessEntry) {
            m_count->setCurrentIndex(desktop::kPlayOnce);
        }
    });
}

std::optional<std::uint8_t> CMusicRepeatDlg::Run() {
    if (exec() != Accepted) {
        return std::nullopt;
    }
    if (m_count->currentIndex() == kEndlessEntry) {
        return desktop::kPlayEndlessly;
    }
    return m_count->currentIndex() | (m_turnPage->isChecked() ? desktop::kTurnPageAfterMusic : 0);
}

CVideoInsertDlg::CVideoInsertDlg(QWidget* parent)
    : QDialog(parent),
      m_embed(new QRadioButton("うめこみ")),
      m_autoStart(new QCheckBox("自動スタート")),
      m_seekBar(new QCheckBox("シークバー付き")) {
    setWindowTitle("どのようにビデオを入れる？");
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(desktop::TextLabel("ビデオの入れ方", desktop::TextRole::Heading));
    layout->addLayout(grid);
    grid->addWidget(desktop::PictureLabel("mascot/player", kPictureSize), 0, 0);
    grid->addWidget(m_embed, 0, 1);
    grid->addWidget(m_autoStart, 0, 2);
    grid->addWidget(m_seekBar, 0, 3);
    grid->addWidget(desktop::PictureLabel("mascot/video", kPictureSize), 1, 0);
    grid->addWidget(new QRadioButton("ビデオボタン"), 1, 1);
    desktop::AddDialogButtons(*this, *layout, "次へ");

    m_embed->setChecked(true);
    m_seekBar->setChecked(true);
    connect(m_embed, &QRadioButton::toggled, m_autoStart, &QWidget::setEnabled);
    connect(m_embed, &QRadioButton::toggled, m_seekBar, &QWidget::setEnabled);
}

std::optional<VideoInsertion> CVideoInsertDlg::Run() {
    if (exec() != Accepted) {
        return std::nullopt;
    }
    VideoInsertion insertion{m_embed->isChecked()};
    if (insertion.embedded) {
        insertion.options = (m_autoStart->isChecked() ? desktop::kVideoAutoStart : 0) |
                            (m_seekBar->isChecked() ? desktop::kVideoSeekBar : 0);
    }
    return insertion;
}

}  // namespace kuralim::editor
