#include "viewer/command_line.h"

#include <QDir>
#include <algorithm>

#include "pictures/qt_text.h"

namespace kuralim::viewer {
namespace {

bool IsSwitch(const QString& argument) {
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) {
        return false;
    }
    const QChar letter = argument[1].toUpper();
    const QString digits = argument.mid(2);
    const int mostDigits = letter == 'P' ? 2 : (letter == 'Z' ? 1 : 0);
    return letter >= 'A' && letter <= 'Z' && digits.size() <= mostDigits &&
           std::ranges::all_of(digits, [](QChar digit) { return digit >= '0' && digit <= '9'; });
}

void TakeSwitch(const QString& argument, ViewerArguments& result) {
    const int number = argument.mid(2).toInt();
    switch (argument[1].toUpper().toLatin1()) {
    case 'A': result.offersAddressBook = true; break;
    case 'U': result.showsAuthor = false; break;
    case 'B': result.kind = NoteKind::Board; break;
    case 'D': result.kind = NoteKind::Database; break;
    case 'M': result.kind = NoteKind::Mail; break;
    case 'R': result.offersReply = true; break;
    case 'P': result.startPage = number; break;
    case 'Z': result.fullScreen = number == 1; break;
    default: break;
    }
}

}  // namespace

ViewerArguments ParseCommandLine(const QStringList& arguments) {
    ViewerArguments result;
    QString path;
    bool followsPath = false;
    for (const QString& argument : arguments) {
        const bool isSwitch = IsSwitch(argument);
        if (isSwitch) {
            TakeSwitch(argument, result);
        } else {
            // An unquoted path with blanks arrives in pieces.
            path = followsPath && !ToPath(argument).IsAbsolute() ? path + ' ' + argument : argument;
        }
        followsPath = !isSwitch;
    }
    if (!path.isEmpty()) {
        result.notePath = ToPath(path).IsAbsolute() ? ToPath(path) : ToPath(QDir::currentPath()) / ToPath(path);
    }
    return result;
}

}  // namespace kuralim::viewer
