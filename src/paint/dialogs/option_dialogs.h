#pragma once

#include <QDialog>

#include "paint/dialogs/sample_list.h"
#include "paint/paint_host.h"
#include "paint/paint_options.h"

class QBoxLayout;
class QComboBox;
class QGridLayout;

// Each Run shows its dialog with the current value, and changes the value only when the user confirms.
namespace kuralim::paint {

/// Sample lists above a row of buttons. A double click on a sample confirms.
class OptionDialog : public QDialog {
public:
    /// Stays open, with a message, while something is not chosen or not valid.
    void accept() override;

protected:
    OptionDialog(PaintHost& host, const QString& caption, const QString& okText = "決めた", QWidget* parent = nullptr);

    /// Adds a column with a list in which something must be chosen. An empty `label` is not shown.
    SampleList& AddList(const QString& label, SampleList::Sampler sampler, OptionFault whenNone, QSize size);
    void AddColumn(const QString& label, QWidget* control, Qt::Alignment alignment = {});
    virtual std::optional<OptionFault> FindFault() const;
    bool Confirmed() { return exec() == Accepted; }

    PaintHost& m_host;
    QBoxLayout* m_buttonRow;

private:
    QGridLayout* m_columns;
    int m_columnCount = 0;
    std::vector<std::pair<SampleList*, OptionFault>> m_lists;
};

class CLineWidthDlg : public OptionDialog {
public:
    explicit CLineWidthDlg(PaintHost& host) : OptionDialog(host, "太さはどれにする？", "次へ") {}
    void Run(int& width);
};

class CEraserDlg : public OptionDialog {
public:
    explicit CEraserDlg(PaintHost& host) : OptionDialog(host, "どの□で消す？") {}
    void Run(int& size);
};

/// Offers whole arrows, or with `separateLists` head lengths and angles.
class CArrowDlg : public OptionDialog {
public:
    CArrowDlg(PaintHost& host, bool separateLists)
        : OptionDialog(host, "どの矢印にする？"), m_separateLists(separateLists) {}
    void Run(ArrowStyle& arrow);

private:
    void ChoosePreset(ArrowStyle& arrow);
    void ChooseHead(ArrowStyle& arrow);

    bool m_separateLists;
};

/// The simple form of a number line: the side of its marks, their interval and their length.
class CMemoryLineDlg : public OptionDialog {
public:
    CMemoryLineDlg(PaintHost& host, const PaintOptions& options)
        : OptionDialog(host, "メモリ付き線"), m_markLengthCount(options.markLengthCount) {}
    void Run(ScaleMarkStyle& style);

private:
    QComboBox* AddNumberBox(const QString& label, const ListSetting& list, int digits, int current);
    std::optional<OptionFault> FindFault() const override;

    int m_markLengthCount;
    QComboBox* m_interval = nullptr;
    QComboBox* m_length = nullptr;
};

/// Ready-made number lines.
class CScaleDlg : public OptionDialog {
public:
    CScaleDlg(PaintHost& host, const PaintOptions& options);
    void Run(ScaleMarkStyle& style);

private:
    bool m_sorted;
};

class CSprayDlg : public OptionDialog {
public:
    explicit CSprayDlg(PaintHost& host) : OptionDialog(host, "どのスプレーにする？") {}
    void Run(SprayKind& kind);
};

}  // namespace kuralim::paint
