#pragma once

#include <optional>
#include <vector>

#include "base/result.h"
#include "base/sjis.h"
#include "desktop/mascot_box.h"

class QListWidget;

// The roster manager's notices and questions.

namespace kuralim::roster {

void ShowNotice(QWidget* parent, const QString& text, const QString& caption = "確認");
void ShowCannotRead(QWidget* parent);
/// Tells the user of a failure, or the launcher of a change. Gives whether it was written.
bool ReportWrite(QWidget* parent, Status written);

/// A question where a hasty Enter must not mean yes.
bool AskWithCare(QWidget* parent, const QString& text);

enum class Answer { Yes, No, Cancel };
Answer AskYesNoCancel(QWidget* parent, const QString& text);

/// A yes-or-no question above the lines that it is about.
bool AskWithPreview(QWidget* parent, const QString& text, const std::vector<Sjis>& lines);

/// A choice from a list, with "決めた" and perhaps a second button.
class ChoiceBox : public desktop::MascotBox {
public:
    ChoiceBox(QWidget* parent, const QString& caption, const QString& text, const std::vector<Sjis>& choices,
              const QString& otherButton = {});

    /// The position of the choice; nothing for the second button or Escape.
    std::optional<std::size_t> Choose();

private:
    QListWidget* m_list;
};

}  // namespace kuralim::roster
