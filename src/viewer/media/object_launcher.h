#pragma once

#include "desktop/launch_policy.h"
#include "desktop/opener.h"
#include "viewer/document.h"
#include "viewer/media/temp_files.h"

class QWidget;

namespace kuralim::viewer {

/// Decides what happens to a file that the reader has clicked: the viewer plays it, a configured program or the
/// desktop opens it, or it is refused and perhaps saved. Tells the reader of every refusal and failure.
class CObjectLauncher {
public:
    /// What is left for the viewer to do.
    struct Outcome {
        enum class Play { Nothing, Sound, Video };

        Play play = Play::Nothing;
        Path file{};
    };

    /// Must live as long as `view`: a program may still fail after Open has returned.
    CObjectLauncher(QWidget& view, const CKrbrowsDoc& document, CMediaTempFiles& tempFiles);

    Outcome Open(const NoteObject& object, int pageIndex, int objectNumber);

private:
    struct Attachment {
        NoteObject object;
        Sjis extension;
        int pageIndex;
        int objectNumber;
    };
    enum class Refusal { NoProgram, NotAllowed };

    Outcome ExtractForPlaying(const Attachment& attachment, Outcome::Play play);
    /// Empty after a failure.
    Path ExtractForProgram(const Attachment& attachment);
    void StartProgram(const Attachment& attachment, const Sjis& program);
    void OpenOnDesktop(const Attachment& attachment);
    void NotOpened(const Attachment& attachment, Refusal refusal);
    void Save(const Attachment& attachment);
    /// Makes the reader's own folder if need be; empty after a failure.
    Path SaveToMyFolder();

    void ShowRefusal(Refusal refusal, const Sjis& extension);
    void ShowCopyError(LoadError error, const Sjis& extension);
    void ShowMessage(const Sjis& text);
    void CallTeacher(const QString& forPupil, const QString& forTeacher, const Sjis& forAdministrator);

    QWidget& m_view;
    const CKrbrowsDoc& m_document;
    CMediaTempFiles& m_tempFiles;
    desktop::LaunchPolicy m_policy;
};

}  // namespace kuralim::viewer
