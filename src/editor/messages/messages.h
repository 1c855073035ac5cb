#pragma once

#include "base/format.h"
#include "base/path.h"
#include "base/result.h"
#include "formats/wording.h"

class QWidget;

namespace kuralim::editor {

/// How the editor speaks to its user: texts at the user's level, in boxes over the main window.
class Messages {
public:
    Messages(const Wording& wording, Path tempFolder) : m_wording(wording), m_tempFolder(std::move(tempFolder)) {}

    void SetParent(QWidget* parent) { m_parent = parent; }
    QWidget* Parent() const { return m_parent; }
    const Wording& Words() const { return m_wording; }
    bool IsAdult() const { return m_wording.Level() == WordingLevel::Adult; }

    /// The program is being ended from outside, which cancels every box: their answers are not the user's.
    void Silence() { m_silenced = true; }
    bool IsSilenced() const { return m_silenced; }

    /// The message with its placeholders filled.
    template <class... Arguments>
    Sjis Text(MessageId id, const Arguments&... arguments) const {
        return Format(m_wording.Text(id), arguments...);
    }

    /// The one-button box.
    void Confirm(const Sjis& text) const;
    void Confirm(MessageId id) const { Confirm(Text(id)); }
    void CallTeacher(const Sjis& text, const Sjis& detail = {}) const;
    /// True for "はい" without Ctrl.
    bool Ask(const Sjis& question) const;
    bool Ask(MessageId id) const { return Ask(Text(id)); }

    /// Keeps the system's reason for the administrator, who sees it by answering a box with Ctrl held.
    void ReportFileError(const Path& file, Status error) const;
    Sjis LastFileError() const;

    /// The file through which viewer and editor hand each other small facts.
    Path HandOverFile() const { return m_tempFolder / "SRT1000.TMP"; }

private:
    const Wording& m_wording;
    Path m_tempFolder;
    QWidget* m_parent = nullptr;
    bool m_silenced = false;
};

}  // namespace kuralim::editor
