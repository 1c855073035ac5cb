#include "client/databases/word_pickers.h"

#include <QBoxLayout>

#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

enum KeywordColumn { kInitial, kKeyword, kUses, kSlot };

constexpr std::size_t kInitialBytes = 2;
constexpr int kChosenListHeight = 124;

}  // namespace

KindPicker::KindPicker(const Sjis& heading) : RowList("種類") {
    SetColumns({{.heading = heading}});
}

void KindPicker::LoadCategories(ServerLink& link) {
    if (const auto kinds = WordList::Categories(link).Fetch()) {
        std::vector<Row> rows;
        for (const ListWord& kind : *kinds) {
            rows.push_back({.id = kind.name, .cells = {kind.name}, .picture = "common/tag"});
        }
        SetRows(std::move(rows));
    }
}

KeywordPicker::KeywordPicker(const Sjis& heading, const Sjis& chosenHeading, Qt::Orientation orientation)
    : m_list(new RowList("キーワードリスト")), m_chosen(new RowList(ToQt(chosenHeading))) {
    m_list->SetColumns({{.sample = "あ", .sorts = false},
                        {.heading = heading},
                        {.heading = "件数", .sample = "件数", .alignment = Qt::AlignRight, .sorts = false},
                        {.sample = "ああ", .alignment = Qt::AlignHCenter, .sorts = false}});
    m_list->ShowColumn(kUses, false);
    m_list->onDecide = [this] { ToggleKeyword(); };
    m_chosen->SetColumns({{.heading = chosenHeading}});
    m_chosen->onDecide = m_chosen->onDeleteKey = [this] {
        const int position = m_chosen->CurrentPosition();
        Toggle(m_chosen->At(position).id);
        m_chosen->Select(position - 1);
    };
    setFocusProxy(m_list);

    const bool isBeside = orientation == Qt::Horizontal;
    auto* layout = new QBoxLayout(isBeside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins({});
    layout->addWidget(m_list, 3);
    layout->addWidget(m_chosen, 2, isBeside ? Qt::AlignTop : Qt::Alignment());
    m_list->ShowColumn(kSlot, isBeside);
    m_chosen->setFixedHeight(kChosenListHeight);
    m_chosen->setVisible(!chosenHeading.empty());
}

void KeywordPicker::ShowUses() {
    m_list->ShowColumn(kUses, true);
    m_list->SetSorting(KeyOfEachRow([](const Row& row, int /*column*/) { return row.Cell(kInitial) + row.id; }), {});
}

void KeywordPicker::LoadKeywords(WordList source) {
    if (const auto keywords = source.Fetch()) {
        std::vector<Row> rows;
        for (const auto& [reading, name, uses] : *keywords) {
            rows.push_back(
                {.id = name, .cells = {reading.Left(kInitialBytes), name, Sjis::Number(uses), SlotMark(name)}});
        }
        m_list->SetRows(std::move(rows));
    }
}

Sjis KeywordPicker::SlotMark(const Sjis& keyword) const {
    const auto slot = m_slots.SlotOf(keyword);
    return Sjis::Number(slot ? static_cast<int>(*slot) + 1 : 0);
}

void KeywordPicker::SetSlots(const KeywordSlots& keywords) {
    const KeywordSlots before = std::exchange(m_slots, keywords);
    for (const KeywordSlots& changed : {before, m_slots}) {
        for (const Sjis& keyword : changed.Chosen()) {
            m_list->Change(keyword, [&](Row& row) { row.cells[kSlot] = SlotMark(keyword); });
        }
    }
    std::vector<Row> rows;
    for (const Sjis& keyword : m_slots.Chosen()) {
        rows.push_back({.id = keyword, .cells = {keyword}, .picture = "common/key"});
    }
    m_chosen->SetRows(std::move(rows));
    m_chosen->clearSelection();
}

void KeywordPicker::ToggleKeyword() {
    if (const auto row = m_list->Current()) {
        Toggle(row->id);
    }
}

void KeywordPicker::Toggle(const Sjis& keyword) {
    KeywordSlots keywords = m_slots;
    keywords.Toggle(keyword);
    SetSlots(keywords);
    m_list->SelectId(keyword);
}

}  // namespace kuralim::client
