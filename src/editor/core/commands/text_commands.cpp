#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"
#include "editor/messages/message_dialogs.h"
#include "paint/dialogs/color_dialogs.h"

namespace kuralim::editor {
namespace {

/// In the order of the font levels, which is not that of their sizes.
constexpr std::array kSizes{Command::SizeNormal, Command::SizeVeryLarge, Command::SizeLarge,
                            Command::SizeSlightlyLarge};
/// In the order of the style bits.
constexpr std::array kStyles{Command::StyleNormal, Command::StyleBold, Command::StyleItalic, Command::StyleBoldItalic};

void OpenSizeMenu(CKrwriteApp& app) {
    const std::optional<int> current = app.Doc().Text().GetSelectionFontLevel();
    for (int level = 0; level < kFontLevels; ++level) {
        app.Commands().SetChecked(kSizes[level], current == level);
    }
    app.Frame().PopupToolMenu(Command::SizeMenu);
}

using ColourUse = paint::CJumpColorDlg::Mode;

void ChooseColour(CKrwriteApp& app, ColourUse use) {
    const std::optional<int> colour = paint::CJumpColorDlg(&app.Frame(), use, app.Env().settings.ColorTips).Run();
    if (!colour) {
        return;
    }
    CKrwriteDoc& document = app.Doc();
    switch (use) {
    case ColourUse::SelectedText: document.Text().SetSelectionColour(*colour, false); break;
    case ColourUse::StandardText:
        document.Text().SetSelectionColour(*colour, true);
        document.ChangeValues([&](PageValues& values) { values.colours.text = StandardColour(*colour); });
        break;
    case ColourUse::JumpButton:
        document.ChangeValues([&](PageValues& values) { values.colours.link = StandardColour(*colour); });
        break;
    }
    app.Refresh();
}

}  // namespace

bool RequireSelection(CKrwriteApp& app) {
    const bool selected = app.Doc().Text().Caret().IsSelectionActive();
    if (!selected) {
        CDragHintDlg(app.Tell(), app.Tell().Text(MessageId::DragRangeFirst)).Run();
    }
    return selected;
}

void BindTextCommands(CKrwriteApp& app) {
    CommandSet& commands = app.Commands();
    const auto bind = [&](Command command, auto edit) {
        commands.Bind(command, [&app, edit] {
            edit(app.Doc().Text());
            app.Refresh();
        });
    };
    for (int level = 0; level < kFontLevels; ++level) {
        bind(kSizes[level], [level](TextEditor& text) { text.SetParagraphFont(level, IsHeld(Qt::ControlModifier)); });
    }
    for (std::size_t style = 0; style < kStyles.size(); ++style) {
        bind(kStyles[style], [style](TextEditor& text) { text.SetSelectionStyle(static_cast<std::uint8_t>(style)); });
    }
    bind(Command::SelectAll, [](TextEditor& text) { text.Caret().SelectAll(); });
    commands.Bind(Command::TextColour, [&app] { ChooseColour(app, ColourUse::SelectedText); });
    commands.Bind(Command::StandardTextColour, [&app] { ChooseColour(app, ColourUse::StandardText); });
    commands.Bind(Command::JumpColour, [&app] { ChooseColour(app, ColourUse::JumpButton); });
    commands.Bind(Command::SymbolPalette, [&app] { app.Symbols().Toggle(); });
    commands.Bind(Command::SizeMenu, [&app] { OpenSizeMenu(app); });
    commands.Bind(Command::StyleMenu, [&app] {
        if (RequireSelection(app)) {
            app.Frame().PopupToolMenu(Command::StyleMenu);
        }
    });
}

}  // namespace kuralim::editor
