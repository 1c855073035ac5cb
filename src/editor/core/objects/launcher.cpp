#include "editor/core/objects/launcher.h"

#include "desktop/application.h"
#include "editor/messages/message_dialogs.h"

namespace kuralim::editor {

CellKind MediaKindOf(const Sjis& extension) {
    if (extension.StartsWithNoCase(".WAV")) {
        return CellKind::Sound;
    }
    if (extension.StartsWithNoCase(".MID")) {
        return CellKind::Midi;
    }
    for (const char* movie : {".AVI", ".MPG", ".MPEG", ".ASF", ".WMV"}) {
        if (extension.StartsWithNoCase(Sjis::FromUtf8(movie))) {
            return CellKind::Movie;
        }
    }
    return CellKind::Other;
}

std::optional<CellKind> ObjectLauncher::OpenObject(const Path& file) {
    const desktop::WaitCursor waiting;
    const Sjis extension = file.Extension().Mid(1);
    if (extension.empty()) {
        return std::nullopt;
    }
    if (const Sjis program = m_policy.ProgramFor(extension); !program.empty()) {
        RunProgram(program, file);
        return std::nullopt;
    }
    if (const CellKind kind = MediaKindOf(file.Extension()); kind != CellKind::Other) {
        return kind;
    }
    const auto notOpened = [this, extension] { ShowNotOpened(extension); };
    switch (m_policy.Allows(extension) ? desktop::OpenDocument(file, m_messages.Parent(), notOpened)
                                       : desktop::OpenResult::Refused) {
    case desktop::OpenResult::Started: break;
    case desktop::OpenResult::Refused: ShowRefused(extension); break;
    case desktop::OpenResult::NoProgram: notOpened(); break;
    }
    return std::nullopt;
}

bool ObjectLauncher::RunProgram(const Sjis& command, const Path& file) {
    CloseLastProgram();
    Result<Process> started = desktop::StartConfiguredProgram(command, file);
    if (!started) {
        m_messages.CallTeacher(
            m_messages.Text(MessageId::CannotStartProgram, command, Sjis::FromUtf8(started.Error().Message())));
        return false;
    }
    // Assistive tools can still work the window while it waits, and so start the next program.
    const auto program = m_lastProgram = std::make_shared<Process>(*std::move(started));
    desktop::WaitForProgram(*program);
    return true;
}

void ObjectLauncher::CloseLastProgram() {
    if (const auto program = std::exchange(m_lastProgram, {}); program && program->IsRunning()) {
        m_messages.CallTeacher(m_messages.Text(MessageId::ToolStillOpen));
        program->Terminate();
        program->Wait();
    }
}

void ObjectLauncher::ShowNotOpened(const Sjis& extension) const {
    CObjectButtonErrorDlg(
        m_messages, "ボタンを選びましたが、表示できませんでした。",
        "この問題は管理者でないと解決できません。\n次の文章をメモにとり管理者の人に見せて下さい。",
        Format("拡張子.%sのファイルを表示できませんでした\nこのファイルを表示できるプログラムをインストールするか、"
               "インストールされている場合はファイルとの関連付けを行えば表示できるようになります。",
               extension))
        .Show();
}

void ObjectLauncher::ShowRefused(const Sjis& extension) const {
    const Sjis remedy = m_policy.UsesDenyList() ? Format("InhibitListから%sを削除します", extension)
                                                : Format("ExecuteListに%sを追加します", extension);
    CObjectButtonErrorDlg(
        m_messages, "ボタンを選びましたが、表示しませんでした",
        "このファイルを表示する設定になっていないからです。\n"
        "設定を変更したい時は、次の文章をメモにとり管理者に見せて下さい。",
        Format("拡張子.%sのファイルを表示しませんでした\nこのファイルを表示するには、次の操作が必要です。\n"
               "krdeskcl.iniを開き、[Viewer]セクションの%s",
               extension, remedy))
        .Show();
}

}  // namespace kuralim::editor
