#include <QCheckBox>
#include <QScopedValueRollback>
#include <cmath>

#include "client/databases/adding/add_info_screen.h"
#include "client/databases/adding/record_upload.h"
#include "client/databases/info_list_box.h"
#include "client/map/balloon.h"
#include "client/map/map_window.h"
#include "client/map/style_dialog.h"
#include "client/shell/boxes/message_boxes.h"
#include "desktop/application.h"

namespace kuralim::client {
namespace {

/// The last question before an entry is filed from the map. A teacher may file it under the note's author.
class CAddParentDlg : public CAskDlg {
public:
    CAddParentDlg(QWidget* parent, const ClientState& state, const Sjis& question)
        : CAskDlg(parent, state.Word("確認（かくにん）", "確認"), question, "はい", "いいえ") {
        if (state.session.isTeacher) {
            m_underAuthor = new QCheckBox("ノート作成者の名前で情報を加える。");
            m_underAuthor->setChecked(state.filesUnderNoteAuthor);
            AddWidget(m_underAuthor);
        }
    }

    bool FilesUnderNoteAuthor() const { return m_underAuthor != nullptr && m_underAuthor->isChecked(); }

private:
    QCheckBox* m_underAuthor = nullptr;
};

}  // namespace

void CInfoMapWnd::SetMode(MapMode mode) {
    EndGesture();
    m_mode = mode;
    m_selection.clear();
    m_balloon->HideBalloon();
    viewport()->unsetCursor();
    if (mode != MapMode::Place) {
        m_pendingCard.reset();
    }
    if (mode == MapMode::Draw) {
        ShowChildList({});
    } else if (mode != MapMode::View) {
        SetCurrent(kNoCard);
    }
    RestartBlinking();
    Redraw();
}

void CInfoMapWnd::RestartBlinking() {
    m_blinkPhase = 0;
    if (m_mode == MapMode::View || m_mode == MapMode::Draw) {
        m_blinkTimer.stop();
    } else {
        m_blinkTimer.start();
    }
}

void CInfoMapWnd::Decide() {
    EndGesture();
    switch (m_mode) {
    case MapMode::View: OpenInViewer(); break;
    case MapMode::Move:
        WritePositions();
        SetMode(MapMode::View);
        break;
    case MapMode::Place: FileParent(); break;
    case MapMode::ChooseParent: FileChild(); break;
    case MapMode::Draw: break;
    }
}

void CInfoMapWnd::Cancel() {
    m_data.RestorePositions();
    SetMode(MapMode::View);
}

void CInfoMapWnd::OpenInViewer() {
    m_balloon->HideBalloon();
    if (const CInfoCard* card = CurrentCard()) {
        const desktop::WaitCursor wait;
        m_host.openInViewer(CTagRecord(card->record));
    }
}

void CInfoMapWnd::StartMove() {
    SetMode(MapMode::Move);
}

void CInfoMapWnd::WritePositions() {
    if (!m_data.WritePositions()) {
        viewport()->update();
        desktop::ShowMessage(this, "サーバーエラー", "サーバーへの更新に失敗しました。");
    }
}

void CInfoMapWnd::Arrange() {
    m_markedOverlaps = Overlapping();
    viewport()->update();
    const bool agreed =
        CAskDlg(this, m_host.state.ConfirmCaption(), "情報が重ならないようにならべなおします。\nいいよね。").Ask();
    m_markedOverlaps.clear();
    if (agreed) {
        const QPoint centre = m_view.MapRect().center();
        for (const auto& [index, corner] :
             SpreadCards(Corners(), Overlapping(), centre, m_painter.CardSize().height())) {
            // Rounding to map units must not bring the card back onto the one that it has stepped away from.
            const QPointF place = m_view.ToMap(corner);
            QPoint& position = m_data.Cards()[index].position;
            const auto away = [](double to, int from) {
                return static_cast<int>(to > from ? std::ceil(to) : std::floor(to));
            };
            position = OntoMap({away(place.x(), position.x()), away(place.y(), position.y())});
        }
        WritePositions();
    }
    Redraw();
}

void CInfoMapWnd::ChooseStyle() {
    CInfoStyleDlg dialog(this, m_data.Settings());
    if (dialog.exec() != QDialog::Accepted || !m_data.SaveMapTags(dialog.GetRecord())) {
        return;
    }
    const int selectedMinor = CurrentCard() != nullptr ? CurrentCard()->number.minor : 0;
    LoadRecords();
    if (selectedMinor != 0 && m_current != kNoCard) {
        SelectChild(selectedMinor);
    }
    Redraw();
}

void CInfoMapWnd::AddInformation() {
    if (m_host.database.Info().editLocked) {
        ShowAddingForbidden(this, m_host.state);
        return;
    }
    CAddInfoDlg screen(window(), m_host.state, m_host.database);
    screen.LeavePlacingToMap();
    const int result = screen.exec();
    m_request = screen.Request();
    if (result == CAddInfoDlg::kPlaceParent) {
        QRect box({}, m_painter.CardSize());
        box.moveCenter((m_view.ClientRect() & m_view.MapRect()).center());
        m_pendingCard.emplace(screen.MapRecord(), m_view.ToMap(box.topLeft()).toPoint());
        m_pendingCard->label = m_pendingCard->MakeLabel(m_data.Settings());
        SetMode(MapMode::Place);
    } else if (result == CAddInfoDlg::kChooseParent) {
        SetMode(MapMode::ChooseParent);
    }
}

bool CInfoMapWnd::ConfirmAdding(const Sjis& question) {
    CAddParentDlg dialog(this, m_host.state, question);
    const bool agreed = dialog.Ask();
    if (agreed) {
        m_request.underNoteAuthor = m_host.state.filesUnderNoteAuthor = dialog.FilesUnderNoteAuthor();
    }
    return agreed;
}

void CInfoMapWnd::FileParent() {
    const QPoint place = m_pendingCard->position;
    if (ConfirmAdding("ここに情報を加えます。いいよね？")) {
        m_request.parent = 0;
        CUploadProgressDlg upload(this, m_host.state);
        upload.SetMapPosition(place.x() + 1, place.y() + 1);
        const bool filed = upload.UploadRecord(m_request);
        LoadRecords();
        if (filed) {
            m_current = static_cast<int>(Cards().size()) - 1;
        }
    }
    SetMode(MapMode::View);
}

void CInfoMapWnd::FileChild() {
    if (m_current == kNoCard) {
        ShowNoParentChosen();
        return;
    }
    m_request.parent = Cards()[m_current].number.major;
    const QScopedValueRollback confirming(m_confirmsParent, true);
    viewport()->update();
    const bool filed = ConfirmAdding("これの子情報にします。いいよね？") &&
                       CUploadProgressDlg(this, m_host.state).UploadRecord(m_request);
    SetCurrent(m_data.IndexOf(m_request.parent));
    if (filed && m_current != kNoCard) {
        constexpr int kLastChild = 0;
        SelectChild(kLastChild);
    }
    SetMode(MapMode::View);
}

void CInfoMapWnd::ShowNoParentChosen() {
    const ClientState& state = m_host.state;
    CInfoMessageDlg(this, state.ConfirmCaption(),
                    state.Word("親情報がえらばれていません\n親にする情報をえらんでください",
                               "親情報が選択されていません\n親にする情報を選んでください"))
        .Run();
}

void CInfoMapWnd::StartDrawing() {
    if (m_host.database.Info().editLocked) {
        CInfoMessageDlg(this, m_host.state.ConfirmCaption(),
                        "このデータベースのマップを\n書き換えることを禁止しています。")
            .Run();
        return;
    }
    m_viewBeforeDrawing = m_view;
    m_view.Reset(/*actualSize=*/true);
    SetMode(MapMode::Draw);
    ApplyView();
    m_board->BeginDrawing();
    setFocus();
}

void CInfoMapWnd::FinishDrawing() {
    SetMode(MapMode::View);
    m_view = m_viewBeforeDrawing;
    ApplyView();
}

}  // namespace kuralim::client
