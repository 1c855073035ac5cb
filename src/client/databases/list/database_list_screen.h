#pragma once

#include "client/databases/map_screen.h"
#include "client/shell/frame/screen.h"

namespace kuralim::client {

class RowList;

/// The screen "データベース": opens a database or, under "その他", makes and maintains them.
class CDatabaseListDlg : public Screen {
public:
    CDatabaseListDlg(QWidget* parent, ClientState& state, MapFactory makeMap = {});

private:
    /// Works on the record of the selected row, which then shows what was changed in it.
    using RowAction = std::function<void(CTagRecord& record)>;

    void AddMenu();
    void AddMenuItem(const QString& text, const QString& picture, Action action);
    Action OnSelectedRow(RowAction action);
    void ShowMenu(bool shown);

    void LoadList();
    /// Starts again with the database read last at the top.
    void LoadByName();
    void Decide() override;

    bool AllowsEditing(const CTagRecord& record, const Sjis& refusal);
    void MakeDatabase();
    void DeleteOrRecover(CTagRecord& record);
    void Rename(CTagRecord& record);
    Reply AskRightToManage(const CurrentDatabase& database);
    void ShowNotice(const Sjis& text);

    MapFactory m_makeMap;
    RowList* m_list;
    QWidget* m_menu;
};

}  // namespace kuralim::client
