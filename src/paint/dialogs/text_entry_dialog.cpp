#include "paint/dialogs/text_entry_dialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include "desktop/entry_field.h"
#include "desktop/input_method.h"
#include "desktop/look.h"
#include "paint/dialogs/font_chooser_dialog.h"
#include "paint/palettes/color_palette.h"
#include "pictures/qt_text.h"

namespace kuralim::paint {
namespace {

constexpr std::size_t kLongestText = 30000;

void KeepStorable(QPlainTextEdit& edit) {
    const QString text = edit.toPlainText();
    if (const QString storable = desktop::StorableText(text, kLongestText); storable != text) {
        edit.setPlainText(storable);
        edit.moveCursor(QTextCursor::End);
    }
}

}  // namespace

/// Shows one letter in the chosen font and colour.
class CTextEntryDlg::CFontSampleButton : public QWidget {
public:
    CFontSampleButton() {
        setAccessibleName("今のフォント");
        setFixedSize(104, 104);
    }

    void Show(const QFont& font, Color color) {
        m_font = font;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(QColor(pictures::ToPixel(m_color)));
        SampleLetter(painter, rect());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(desktop::colour::kLine, 2));
        painter.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
    }

private:
    QFont m_font;
    Color m_color = pictures::kBlack;
};

CTextEntryDlg::CTextEntryDlg(PaintHost& host, const PaintOptions& options, CColorPaletteDlg& palette)
    : QDialog(host.CanvasWidget().window()),
      m_host(host),
      m_switchesInputMethod(options.switchesInputMethod),
      m_palette(palette),
      m_edit(new QPlainTextEdit),
      m_sample(new CFontSampleButton) {
    setWindowTitle("文字を入れよう");
    m_edit->setAccessibleName("文字");
    m_edit->setFont(TextFont{.points = 14}.ToFont());
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setTabChangesFocus(true);
    m_edit->setFixedHeight(130);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { KeepStorable(*m_edit); });

    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(m_sample);
    styleRow->addSpacing(10);
    styleRow->addLayout(MakeCheckBoxes());
    styleRow->addStretch();
    auto* fontButton = new desktop::PictureButton(ToQt(host.Words().Text(MessageId::ChooseFont)), "common/text");
    fontButton->setAutoDefault(false);
    connect(fontButton, &QPushButton::clicked, this, &CTextEntryDlg::OnFontButton);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_edit);
    layout->addWidget(new QLabel("↓今のフォント"));
    layout->addLayout(styleRow);
    desktop::AddDialogButtons(*this, *layout, "次へ").row->insertWidget(0, fontButton);
}

QLayout* CTextEntryDlg::MakeCheckBoxes() {
    auto* column = new QVBoxLayout;
    const auto add = [&](const QString& text, bool& value) {
        auto* box = new QCheckBox(text);
        connect(box, &QCheckBox::clicked, this, [this, &value](bool checked) {
            value = checked;
            ShowStyle();
        });
        column->addWidget(box);
        m_checks.emplace_back(box, &value);
    };
    add("たてがき", m_style.vertical);
    add("太くする", m_style.font.bold);
    add("ななめにする", m_style.font.italic);
    add("下線をつける", m_style.font.underline);
    return column;
}

std::optional<TextStyle> CTextEntryDlg::Run(const TextStyle& start) {
    m_style = start;
    m_edit->setPlainText(ToQt(start.text).remove('\r'));
    m_edit->moveCursor(QTextCursor::End);
    ShowStyle();

    m_palette.EnableGradation(false);
    m_palette.LendTo(*this);
    m_palette.onLeftColor = [this](Color) {
        activateWindow();
        ShowStyle();
    };
    const bool confirmed = exec() == Accepted;
    m_palette.onLeftColor = {};
    if (m_switchesInputMethod) {
        desktop::SetImeOpen(false);
    }
    return confirmed ? std::optional(m_style) : std::nullopt;
}

void CTextEntryDlg::accept() {
    m_style.text = ToSjis(m_edit->toPlainText().replace('\n', "\r\n"));
    if (m_style.text.empty()) {
        m_host.ShowMessage(m_host.Words().Text(MessageId::EnterTextFirst));
        m_edit->setFocus();
    } else {
        QDialog::accept();
    }
}

void CTextEntryDlg::OnFontButton() {
    CFontChooserDlg(*this, m_host, m_palette).Run(m_style.font);
    ShowStyle();
}

void CTextEntryDlg::ShowStyle() {
    for (const auto& [box, value] : m_checks) {
        box->setChecked(*value);
    }
    m_sample->Show(m_style.font.ToFont(), m_palette.GetDrawColor(Qt::LeftButton));
    m_edit->setFocus();
}

}  // namespace kuralim::paint
