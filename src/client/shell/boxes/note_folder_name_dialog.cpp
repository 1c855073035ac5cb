#include "client/shell/boxes/note_folder_name_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>

#include "client/shell/boxes/message_boxes.h"
#include "client/shell/link/class_lists.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxNameBytes = 20;

}  // namespace

CNoteFolderNameDlg::CNoteFolderNameDlg(QWidget* parent, ServerLink& link, const Sjis& caption, const Sjis& initialName)
    : QDialog(parent),
      m_name(new desktop::EntryField("ノートフォルダの名前は？", kMaxNameBytes)),
      m_subjects(new QListWidget) {
    setWindowTitle(ToQt(caption));
    m_name->SetValue(initialName);
    m_name->setMinimumWidth(230);
    m_subjects->setAccessibleName("科目");
    m_subjects->setFixedWidth(150);
    for (const Sjis& subject : FetchSubjects(link)) {
        m_subjects->addItem(ToQt(subject));
    }
    connect(m_subjects, &QListWidget::itemSelectionChanged, this, [this] {
        for (const QListWidgetItem* item : m_subjects->selectedItems()) {
            m_name->setText(desktop::StorableText(item->text(), kMaxNameBytes));
        }
    });
    connect(m_subjects, &QListWidget::itemClicked, this, [this] { m_name->setFocus(); });

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(m_name->accessibleName()));
    left->addWidget(m_name);
    left->addWidget(desktop::PictureLabel("common/folder_new", {96, 96}), 1, Qt::AlignCenter);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(m_subjects->accessibleName()));
    right->addWidget(m_subjects);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    desktop::AddDialogButtons(*this, *layout, "決めた");
    m_name->setFocus();
}

std::optional<Sjis> CNoteFolderNameDlg::Ask() {
    if (m_subjects->count() == 0) {
        ShowNoSubjects(parentWidget());
        return std::nullopt;
    }
    return exec() == Accepted ? std::optional(m_name->Value()) : std::nullopt;
}

}  // namespace kuralim::client
