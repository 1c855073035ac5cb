#include "publishing/pages/site/board_site.h"

#include <algorithm>
#include <unordered_map>

#include "base/format.h"
#include "formats/board_files.h"
#include "formats/tagged_record.h"
#include "publishing/core/html/markup.h"
#include "publishing/pages/site/bookkeeping.h"
#include "publishing/pages/site/list_parts.h"

namespace kuralim::publishing {
namespace {

constexpr std::size_t kLongestBoardName = 31;

/// A post, then all replies to it and to its replies, in the order of writing.
using Thread = std::vector<TaggedRecord>;

std::vector<Thread> ReadThreads(const IniText& boardFile) {
    const int end = boardFile.GetInt(kPostSection, "End");
    std::vector<Thread> threads;
    std::unordered_map<Sjis, std::size_t> threadOfMessage;
    for (const auto& [number, entry] : ReadPosts(boardFile)) {
        TaggedRecord post = TaggedRecord::From(entry.record);
        if (number > end || post.Get("MSGI").empty()) {
            continue;
        }
        const auto answered = threadOfMessage.find(post.Get("IRPY"));
        const std::size_t thread = answered != threadOfMessage.end() ? answered->second : threads.size();
        threads.resize(std::max(threads.size(), thread + 1));
        threadOfMessage.try_emplace(post.Get("MSGI"), thread);
        threads[thread].push_back(std::move(post));
    }
    return threads;
}

/// The name becomes a folder and part of a script, so nothing but what the server makes is accepted.
bool IsNoteName(const Sjis& name) {
    return !name.empty() && name.Lower().Trimmed("abcdefghijklmnopqrstuvwxyz0123456789_-").empty();
}

/// The address in the closing angle brackets of "name <address>"; else empty.
Sjis MailAddressOf(const Sjis& sender) {
    const std::size_t open = sender.FindLast('<');
    return sender.EndsWith(">") && open != Sjis::npos ? sender.Mid(open + 1, sender.size() - open - 2) : Sjis();
}

Sjis OrUnknown(const Sjis& text) {
    return text.empty() ? Sjis("?") : text;
}

Sjis NameOf(const BoardGroup& board) {
    return board.name.empty() ? board.shortName : board.name.Left(kLongestBoardName);
}

class BoardWriter {
public:
    BoardWriter(Site& site, const BoardGroup& board)
        : m_site(site),
          m_board(board),
          m_entry{Section::Boards, board.number},
          m_privacy(ResolveNamePrivacy(*site.profile.Read(), m_entry)) {}

    /// Converts the posts and writes their list. Gives the number of posts listed.
    int WriteBoardPages() {
        Rebuild rebuild(m_site, m_entry);
        int threadNumber = 0;
        const Profile boardFile(BoardFile(m_site.settings.paths.dataRoot, m_board.shortName));
        m_site.CheckReadable(boardFile.FilePath());
        for (const Thread& thread : ReadThreads(*boardFile.Read())) {
            // Replies carry no number.
            Sjis margin = Column(Format("%3d ", ++threadNumber)) + "   ";
            for (const TaggedRecord& post : thread) {
                if (!rebuild.HasFailed()) {
                    AddPost(post, std::exchange(margin, "　     "));
                }
            }
        }
        if (m_count > 0 && !m_site.files.WritePage(m_site.Folder(m_entry) / "index.htm", ListPage())) {
            m_count = 0;
        }
        rebuild.Finish(m_count > 0, {{"COUNT", m_count}});
        return m_count;
    }

private:
    void AddPost(const TaggedRecord& post, const Sjis& margin) {
        const Sjis& name = post.Get("FILE");
        if (!IsNoteName(name) || post.Get("DATE").empty()) {
            return;
        }
        const NoteReader note(BoardNoteFolder(m_site.settings.paths.networkRoot, m_board.shortName) / (name + ".NTD"));
        const Sjis title = OrUnknown(note.Header().Title());
        m_site.progress.ShowItem(title);
        const Sjis sender = MailAddressOf(post.Get("FRMX"));
        const ConversionContext context{.privacy = m_privacy,
                                        .excludeRobots = m_site.settings.excludeRobots,
                                        .mailAddress = sender.empty() ? m_site.settings.schoolAddress : sender};
        if (m_site.notes.ConvertNote(note, m_site.Folder(m_entry) / name.Lower(), context)) {
            ++m_count;
            m_rows += Format("<DIV CLASS=\"px\">%s<a %s >%s</a>%s</DIV>\n", margin, OpensNote(name.Lower()),
                             TitleColumn(title),
                             AuthorAndDateColumns(OrUnknown(note.Header().Author()), post.Get("DATE"), m_privacy));
        }
    }

    Sjis ListPage() const {
        const Sjis exitCell =
            "<TD WIDTH=70 nowrap align=center><A href=\"../index.htm\"><Font size=2>電子掲示板の一覧へ</Font>"
            "<img src=\"../../image/exitmm.gif\" alt=\"\" border=0 ></A>";
        Sjis html = OpenHead(m_site.settings.excludeRobots);
        html += m_site.ReadTemplate(HeaderTemplate::Sub(Section::Boards));
        html += WriteListStyleHead() + ScriptElement(SubopenFunction()) + "\n</HEAD>" + kListBodyTag;
        html += HeadingTable(Section::Boards, NameOf(m_board), m_privacy, exitCell) + "<BR CLEAR=\"all\"><PRE>";
        html +=
            Format("<DIV CLASS=\"gray\"><DIV CLASS=\"px\">No.             %s</DIV></DIV>\n", ColumnCaptions(m_privacy));
        return html + m_rows + kListEnd;
    }

    Site& m_site;
    const BoardGroup& m_board;
    const Entry m_entry;
    const Privacy m_privacy;
    Sjis m_rows;
    int m_count = 0;
};

int CarryOver(Site& site, Entry entry) {
    const int count = entry.Get(*site.profile.Read(), "COUNT").ToInt();
    if (count == 0) {
        SwitchOff(site, entry);
    }
    return count;
}

}  // namespace

void BuildBoardSite(Site& site) {
    const std::vector<BoardGroup> boards =
        ReadBoardGroups(*Profile(BoardDirectoryFile(site.settings.paths.dataRoot)).Read());
    std::vector<Fate> fates;
    fates.reserve(boards.size());
    for (const BoardGroup& board : boards) {
        fates.push_back(
            RemoveStaleEntry(site, {Section::Boards, board.number}, {IsPlainName(board.shortName), board.update}));
    }

    std::vector<Entry> published;
    Sjis rows;
    for (const BoardGroup& board : boards) {
        const Entry entry{Section::Boards, board.number};
        const Fate fate = fates[board.number - 1];
        if (fate == Fate::Skip) {
            continue;
        }
        if (const int count =
                fate == Fate::Rebuild ? BoardWriter(site, board).WriteBoardPages() : CarryOver(site, entry)) {
            published.push_back(entry);
            rows += Format(
                "<TR><TD ALIGN=right>%d</TD><TD ALIGN=left><a href=\"%s/index.htm\" >%s</a></TD>"
                "<TD ALIGN=right>%d</TD></TR>\n",
                published.size(), entry.FolderName(), EscapeHtml(NameOf(board)), count);
        }
    }
    RemoveUnpublished(site, Section::Boards, published);
    WriteSectionIndex(site, Section::Boards, "<TR><TH>番号<TH>電子掲示板<TH>件数</TR>\n", rows);
}

}  // namespace kuralim::publishing
