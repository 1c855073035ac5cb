#pragma once

#include <optional>
#include <string>

#include "devices/print_server.h"

class QWidget;

namespace kuralim::desktop {

/// How the program words its boxes: with kanji, or in kana for the youngest pupils.
enum class PrintWording { Kanji, Kana };

/// The wording of the login box for the rest of the program's run: kanji until said otherwise.
void WordPrintLoginIn(PrintWording wording);

/// Lets the print server's logins be asked in the login box, over the program's active window.
void AskPrintServerLoginsInTheBox();

/// Asks for the login that the print server wants before it prints on `queue`, with `user` filled in; `again` says
/// that the last one was refused. Nothing when the user declines.
std::optional<PrintServerLogin> AskPrintServerLogin(QWidget* parent, const std::string& queue, const std::string& user,
                                                    bool again, PrintWording wording);

}  // namespace kuralim::desktop
