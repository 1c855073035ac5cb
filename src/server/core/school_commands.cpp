#include <map>

#include "server/core/commands.h"
#include "server/core/session.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kNameFrameSize = 512;

/// The lines of [Class] that hold "=", each with its own line end.
std::vector<Sjis> class_lines(const Server& server) {
    std::vector<Sjis> lines;
    bool inSection = false;
    const Sjis text = server.lists()->classNames;
    for (const Sjis& line : (text.EndsWith("\n") ? text : text + "\r\n").Split('\n')) {
        if (!inSection) {
            inSection = line.StartsWithNoCase("[Class]");
        } else if (line.StartsWith("[")) {
            break;
        } else if (line.Contains("=")) {
            lines.push_back(line + '\n');
        }
    }
    return lines;
}

Sjis xml_escaped(const Sjis& text) {
    return text.Replaced("&", "&amp;").Replaced("<", "&lt;").Replaced(">", "&gt;").Replaced("\"", "&quot;");
}

void send_xml(session& client, const Sjis& root, std::vector<Sjis> elements) {
    elements.insert(elements.begin(), Format("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<%s>\n", root) + '\0');
    elements.push_back(Format("</%s>\n", root));
    client.send_list(elements);
}

/// Line k of the reply is the name of the member with number k.
void get_class(session& client, const Command& command) {
    const std::int32_t classCode = command.text.StartsWith("C") ? command.text.Mid(1).ToInt() : 0;
    std::uint32_t seat = static_cast<std::uint32_t>(classCode) * 100 + 1;
    const std::vector<UserPtr> members = client.server.roster.users(seat, seat + 98);
    if (members.empty()) {
        client.sendmsg(kReplyRefused, Format("NO_CLASS %d", classCode));
        return;
    }
    Sjis names;
    for (const UserPtr& member : members) {
        names += Sjis::Repeat('\n', member->classNumber - seat) + member->name;
        seat = member->classNumber;
    }
    client.send_ok();
    client.connection().write_file((names + '\n').View(), kNameFrameSize);
    client.SendEOF();
}

void school_get(session& client, const Command& /*command*/) {
    const SchoolIdentity& school = client.server.config.school;
    client.send_list({Format("%010lu %s\n", school.tel, school.name)});
}

void version_get(session& client, const Command& /*command*/) {
    client.send_list({Format("%s\n", kServerVersion)});
}

void clasname_get(session& client, const Command& /*command*/) {
    std::vector<Sjis> lines = class_lines(client.server);
    for (Sjis& line : lines) {
        line = line.Before("=") + ',' + line.After("=");
    }
    client.send_list(lines);
}

void user_list_xml(session& client, const Command& /*command*/) {
    std::vector<Sjis> elements;
    for (const UserPtr& user : client.server.roster.users()) {
        elements.push_back(Format("<member><name>%s</name><class>%05lu</class><id>%06lu</id></member>\n",
                                  xml_escaped(user->name), user->classNumber, user->id));
    }
    send_xml(client, "user", std::move(elements));
}

void class_list_xml(session& client, const Command& /*command*/) {
    std::map<Sjis, Sjis> names;
    for (const Sjis& line : class_lines(client.server)) {
        names[line.Before("=")] = line.After("=").TrimmedRight("\r\n");
    }
    std::vector<Sjis> elements;
    elements.reserve(names.size());
    for (const auto& [key, name] : names) {
        elements.push_back(Format("<item id=\"%s\">%s</item>\n", xml_escaped(key), xml_escaped(name)));
    }
    send_xml(client, "class", std::move(elements));
}

}  // namespace

void add_school_commands(CommandTable& table) {
    table.add(CommandCode::GetClass, get_class);
    table.add(CommandCode::SchoolGet, school_get);
    table.add(CommandCode::VersionGet, version_get);
    table.add(CommandCode::ClasnameGet, clasname_get);
    table.add(CommandCode::UserListXml, user_list_xml);
    table.add(CommandCode::ClassListXml, class_list_xml);
}

}  // namespace kuralim::server
