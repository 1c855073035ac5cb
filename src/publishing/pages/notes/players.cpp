#include "publishing/pages/notes/players.h"

#include "base/format.h"

namespace kuralim::publishing {
namespace {

Sjis IconLink(const ExportedFile& file, const Sjis& attributes, const Sjis& icon, const Sjis& label) {
    return Format("<A HREF=\"%s\"%s><img align=top src=\"%s\" alt=\"%s\" border=0></A>", file.address, attributes,
                  SitePicture(icon), label);
}

Sjis SoundLink(const ExportedFile& file) {
    return IconLink(file, " target=\"_blank\"", "wav", "音");
}

Sjis RepeatAttribute(int count) {
    if (count == 0 || count == NoteMusic::kEndless) {
        return " loop";
    }
    return count == 1 ? Sjis()
                      : Format(" data-left=\"%d\" onended=\"if (--this.dataset.left > 0) this.play()\"", count);
}

}  // namespace

Sjis MediaLink(const ExportedFile& file) {
    if (file.role == ExportedFile::Role::Attachment) {
        return IconLink(file, " TARGET=\"_blank\"", "etc", "ファイル");
    }
    return file.Mark() == page::ObjectMark::Sound ? SoundLink(file) : IconLink(file, "", "avi", "ビデオ");
}

bool PlaysInBrowser(const ExportedFile& file) {
    const Sjis extension = file.Extension();
    return extension != ".mid" && extension != ".avi" && extension != ".wmv" && extension != ".asf";
}

Sjis PlayerElement(const ExportedFile& player) {
    const Sjis element = player.Extension() == ".wav" || player.Extension() == ".mp3" ? Sjis("audio") : Sjis("video");
    // Browsers may refuse to start by themselves, so the controls are always there.
    Sjis switches = "controls";
    if ((player.options & NoteObject::kAutoStart) != 0) {
        switches += " autoplay";
    }
    if ((player.options & NoteObject::kLoop) != 0) {
        switches += " loop";
    }
    return Format("<%s src=\"%s\" %s style=\"vertical-align:top;width:%dpx;height:%dpx\"></%s>", element,
                  player.address, switches, player.size.width(), player.size.height(), element);
}

Sjis MusicLine(const ExportedFile& music, std::uint8_t repeat) {
    Sjis player;
    if (PlaysInBrowser(music)) {
        player = Format("<audio src=\"%s\" controls autoplay%s style=\"height:%dpx\"></audio>", music.address,
                        RepeatAttribute(repeat & NoteMusic::kCountMask), page::kObjectMarkSize);
    }
    return Format("<div style=\"position:fixed;right:4px;bottom:0\">%s%s</div>\n", player, SoundLink(music));
}

}  // namespace kuralim::publishing
