#pragma once

#include <QString>

#include "formats/wording.h"
#include "viewer/command_line.h"
#include "viewer/commands.h"

namespace kuralim::viewer {

enum class Message {
    NetworkTrouble,
    NoSuchPage,
    NoSuchNote,
    BadPageNumber,
    VideoNotShown,
};

/// The viewer's texts that depend on the reader's level.
class CMessageCatalog {
public:
    /// Without `followsGrade` (the setting MenuDispChange) all children get one wording.
    CMessageCatalog(WordingLevel level, bool followsGrade) : m_level(level), m_followsGrade(followsGrade) {}

    QString GetText(Message message) const;
    /// Of every message box.
    QString BoxCaption() const;
    /// Whether the reader gets the kana wording, without kanji.
    bool InKana() const { return m_level == WordingLevel::Hiragana && m_followsGrade; }
    /// Empty for a reply to a note that is no post, information or mail.
    QString ToolTip(Command command, NoteKind kind) const;

private:
    QString Pick(const char* hiragana, const char* elementary, const char* adult) const;

    WordingLevel m_level;
    bool m_followsGrade;
};

}  // namespace kuralim::viewer
