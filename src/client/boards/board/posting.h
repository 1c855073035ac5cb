#pragma once

#include "base/path.h"
#include "client/shell/link/server_link.h"

class QWidget;

namespace kuralim::client {

Sjis NewPostRecord(const Sjis& title);
/// For an answer to `post`. One to a post from outside also names the address that the server mails it to.
Sjis ReplyPostRecord(const CTagRecord& post, const Sjis& title);

/// Posts a note, while a pupil carries it to the board and pins it up.
class CPostProgressDlg {
public:
    CPostProgressDlg(QWidget* parent, ServerLink& link) : m_parent(parent), m_link(link) {}

    /// True when the server has the post.
    bool Send(const Path& note, const Sjis& boardName, const Sjis& record);

private:
    QWidget* m_parent;
    ServerLink& m_link;
};

}  // namespace kuralim::client
