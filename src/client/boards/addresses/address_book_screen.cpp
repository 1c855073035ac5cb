#include "client/boards/addresses/address_book_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <algorithm>

#include "base/format.h"
#include "client/boards/addresses/region_map.h"
#include "client/shell/lists/row_list.h"
#include "desktop/application.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxKeywords = 512;

Sjis CaptionOf(AddressBookKind book) {
    return book == AddressBookKind::Own ? Sjis("電子メール　【自分のアドレス帳】")
                                        : Sjis("電子メール　【みんなのアドレス帳】");
}

}  // namespace

CAddressBookDlg::CAddressBookDlg(QWidget* parent, ClientState& state, AddressBookKind book, Purpose purpose)
    : Screen(parent, state, CaptionOf(book), "common/address_book"),
      m_book(book),
      m_list(new RowList("送り先")),
      m_map(new RegionMap),
      m_keywordPane(new QWidget),
      m_keywordBox(new QListWidget),
      m_detail(desktop::TextLabel({}, desktop::TextRole::Small)) {
    EndButton().setText("やめる");
    EndButton().setAccessibleName("やめる");
    EndButton().SetPicture("common/cancel");
    AddButtons(purpose);
    LayOutBody();

    m_list->onDecide = [this] { Decide(); };
    m_list->onDeleteKey = [this] {
        if (m_mode == Mode::Deleting) {
            Decide();
        }
    };
    m_list->onSelectionChanged = [this] { ShowDetail(); };
    m_list->onChecked = [this](const Row& row) { Recommend(row); };
    m_map->onChosen = [this] { LoadList(); };
    connect(m_keywordBox, &QListWidget::currentRowChanged, this, [this] { LoadList(); });

    if (purpose == Purpose::Pick) {
        m_mode = book == AddressBookKind::Own ? Mode::OwnList : Mode::Recommended;
    }
    LoadList();
    ShowMode();
}

void CAddressBookDlg::AddButtons(Purpose purpose) {
    const auto addMode = [this](const QString& text, const QString& picture, Mode mode) {
        return AddModeButton(text, picture, [this, mode] { EnterMode(mode); });
    };
    if (purpose == Purpose::Manage) {
        AddModeButton("みんなのアドレス帳", "common/group", [this] {
            ManageBook(AddressBookKind::Everyone);
        })->setChecked(true);
        AddModeButton("自分のアドレス帳", "common/user", [this] { ManageBook(AddressBookKind::Own); });
    } else {
        if (m_book == AddressBookKind::Own) {
            addMode("えらぼう", "common/list", Mode::OwnList)->setChecked(true);
        } else {
            addMode("おすすめ", "common/star", Mode::Recommended)->setChecked(true);
            addMode("ところ", "common/map", Mode::ByPlace);
            addMode("情報", "common/tag", Mode::ByInformation);
        }
        addMode("その他", "common/settings", Mode::Changing);
    }
    const auto addEdit = [this](const QString& text, const QString& picture, Mode mode) {
        return AddSubModeButton(text, picture, [this, mode] {
            m_mode = mode;
            ShowMode();
        });
    };
    m_change = addEdit("書きかえる", "common/pencil", Mode::Changing);
    m_editButtons = {m_change, addEdit("消してしまう", "common/trash", Mode::Deleting),
                     AddToolButton("送り先を加える", "common/add", [this] { AddEntry(); })};
}

void CAddressBookDlg::LayOutBody() {
    m_keywordBox->setAccessibleName("情報リスト");
    auto* keywords = new QVBoxLayout(m_keywordPane);
    keywords->setContentsMargins({});
    keywords->addWidget(desktop::TextLabel(m_keywordBox->accessibleName(), desktop::TextRole::Heading), 0,
                        Qt::AlignHCenter);
    keywords->addWidget(m_keywordBox);

    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_detail->setAlignment(Qt::AlignTop);
    auto* entries = new QVBoxLayout;
    entries->addWidget(m_list);
    entries->addWidget(m_detail);

    auto* columns = new QHBoxLayout;
    columns->addWidget(m_map, 8);
    columns->addWidget(m_keywordPane, 6);
    columns->addLayout(entries, 9);
    Body().addLayout(columns);
}

std::optional<AddressEntry> CAddressBookDlg::PickEntry() {
    exec();
    return m_picked;
}

void CAddressBookDlg::Decide() {
    const auto row = m_list->Current();
    if (!row) {
        return;
    }
    if (m_mode == Mode::Changing) {
        ChangeEntry(*row);
    } else if (m_mode == Mode::Deleting) {
        DeleteEntry(*row);
    } else {
        m_picked = row->record;
        accept();
    }
    m_list->setFocus();
}

void CAddressBookDlg::EnterMode(Mode mode) {
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    if (mode == Mode::ByInformation) {
        FillKeywordBox();
    }
    LoadList();
    ShowMode();
}

void CAddressBookDlg::ManageBook(AddressBookKind book) {
    if (book == m_book && m_mode == Mode::Changing) {
        return;
    }
    m_book = book;
    m_mode = Mode::Changing;
    LoadList();
    ShowMode();
}

void CAddressBookDlg::ShowMode() {
    m_map->setVisible(m_mode == Mode::ByPlace);
    m_keywordPane->setVisible(m_mode == Mode::ByInformation);
    for (QPushButton* button : m_editButtons) {
        button->setVisible(IsEditing());
    }
    switch (m_mode) {
    case Mode::Recommended:
    case Mode::OwnList:
        SetSection(m_mode == Mode::OwnList ? Sjis("送り先をえらぼう") : Sjis("「おすすめ」から送り先をえらぼう"));
        SetGuide("メールをどこに送る？（送り先をえらんで「決めた」をおそう）",
                 "メールをどこに送る？（送り先を選んで「決めた」をおそう）");
        break;
    case Mode::ByPlace:
        SetSection("「ところ」で送り先をえらぼう");
        SetGuide("地図で地方をえらんだ後、右で送り先をえらんで「決めた」をおそう。");
        break;
    case Mode::ByInformation:
        SetSection("「情報」で送り先をえらぼう");
        SetGuide("左でほしい情報をえらんだ後、右で送り先をえらんで「決めた」をおそう。",
                 "左でほしい情報を選んだ後、右で送り先を選んで「決めた」をおそう。");
        break;
    case Mode::Changing:
        m_change->setChecked(true);
        SetSection("その他");
        SetGuide("どの送り先を書きかえる？（送り先をえらんで「決めた」をおそう）",
                 "どの送り先を書きかえる？（送り先を選んで「決めた」をおそう）");
        break;
    case Mode::Deleting:
        SetGuide("どの送り先を消してしまう？（送り先をえらんで「決めた」をおそう）",
                 "どの送り先を消してしまう？（送り先を選んで「決めた」をおそう）");
        break;
    }
    m_list->setFocus();
}

AddressView CAddressBookDlg::View() const {
    if (m_mode == Mode::ByPlace || m_mode == Mode::ByInformation) {
        return AddressView::Found;
    }
    if (m_mode == Mode::Recommended) {
        return AddressView::Recommended;
    }
    return m_book == AddressBookKind::Own ? AddressView::Own : AddressView::Everyone;
}

AddressList CAddressBookDlg::FetchList() {
    const desktop::WaitCursor wait;
    switch (m_mode) {
    case Mode::Recommended: return FetchRecommended(m_state.link);
    case Mode::ByPlace: return m_map->Chosen() ? FetchByArea(m_state.link, *m_map->Chosen()) : std::nullopt;
    case Mode::ByInformation:
        if (m_keywords.empty()) {
            return std::nullopt;
        }
        return FetchByKeyword(m_state.link, m_keywords.at(std::max(m_keywordBox->currentRow(), 0)).name);
    default: return FetchEntries(m_state.link, m_book);
    }
}

void CAddressBookDlg::LoadList() {
    m_list->SetColumns(AddressColumns(View()));
    m_list->SetSorting(AddressSortKeys(IsEditing() ? m_state.session.tel : Sjis()), InitialAddressOrder(View()));
    ReloadList();
}

void CAddressBookDlg::ReloadList() {
    if (const AddressList entries = FetchList()) {
        m_list->Reload(AddressRows(*entries, View()), "ありません");
    } else {
        m_list->SetRows({});
    }
}

void CAddressBookDlg::FillKeywordBox() {
    if (auto keywords = FetchKeywords(m_state.link)) {
        m_keywords = std::move(*keywords);
        m_keywords.resize(std::min(m_keywords.size(), kMaxKeywords));
        std::ranges::stable_sort(m_keywords, {}, &Keyword::reading);
    }
    const QSignalBlocker quiet(m_keywordBox);
    m_keywordBox->clear();
    for (const Keyword& keyword : m_keywords) {
        m_keywordBox->addItem(ToQt(Format("%s (%s)", keyword.name, keyword.reading)));
    }
    if (m_keywords.empty()) {
        m_keywordBox->addItem("        ◆情報はありません");
    }
    m_keywordBox->setCurrentRow(0);
}

void CAddressBookDlg::ShowDetail() {
    const AddressEntry entry = m_list->Current().value_or(Row()).record;
    const bool showsRow = m_list->selectionModel()->hasSelection();
    m_detail->setText(showsRow ? ToQt("ﾒｰﾙｱﾄﾞﾚｽ:" + entry.Get("MAIL") + "\nﾒﾓ:" + entry.Get("MEMO")) : "\n");
}

}  // namespace kuralim::client
