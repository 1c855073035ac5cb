#include <random>

#include "editor/core/store/page_file.h"
#include "editor_fixture.h"

namespace kuralim::editor {
namespace {

/// Square double-byte cells of 16, 32, 28 and 20 pixels; `narrow` is the width of a single byte at level 0.
class FixedMetrics : public CellMetrics {
public:
    int narrow = 8;

    QSize CharacterSize(const CellRecord& character, int level, WritingMode) const override {
        const int side = std::array{16, 32, 28, 20}[level];
        return {character.kind == CellKind::DoubleByte ? side : level == 0 ? narrow : side / 2, side};
    }
    QSize ObjectSize(const CellRecord& object) const override { return {object.width, object.height}; }
};

Sjis Times(const Sjis& text, int count) {
    return Join(std::vector<Sjis>(count, text), "");
}

class TextEditorTest : public testing::Test {
protected:
    TextEditorTest() { Load(""); }

    void Load(const Sjis& text, WritingMode mode = WritingMode::Horizontal) {
        FlowText flow;
        flow.Insert(0, TextToClipCells(text.Replaced("\n", "\r"), {}));
        editor.Load(flow, mode, 0);
        editor.History().Clear();
    }
    void Type(const Sjis& text) {
        for (const std::uint16_t code : text.Codes()) {
            editor.InsertCell(CharacterCell(code, {}));
        }
    }
    Sjis Plain() const { return PlainText(grid.Text().cells); }
    GridPos Caret() const { return editor.Caret().GetCaretCell(); }

    FixedMetrics metrics;
    int refusals = 0;
    TextEditor editor{metrics, UndoRing(3, 10), {.refused = [this] { ++refusals; }}};
    const TextGrid& grid = editor.Grid();
};

TEST_F(TextEditorTest, RowsCloseAtThePageEdgeOrAfterAHundredCells) {
    for (const auto& [mode, perRow] : {std::pair(WritingMode::Horizontal, 38), std::pair(WritingMode::Vertical, 24),
                                       std::pair(WritingMode::Manuscript, 20)}) {
        Load(Times("あ", 60), mode);
        EXPECT_EQ(std::ssize(grid.RowCells(0)), perRow);
    }
    metrics.narrow = 4;
    Load(Times("i", 101));
    EXPECT_EQ(grid.PositionOf(100), (GridPos{0, 1}));

    Load("");
    editor.InsertCell({.width = 700, .height = 50, .kind = CellKind::Picture});
    EXPECT_EQ(grid.RowCells(0).size(), 1u);
    EXPECT_EQ(grid.GetRowPos(1), 50);
}

TEST_F(TextEditorTest, TheLastThirdOfACellHitsThePlaceBehindIt) {
    Load("あいう");
    EXPECT_EQ(grid.HitTest({28, 3}, true), (GridPos{2, 0}));
    EXPECT_EQ(grid.HitTest({28, 3}, false), (GridPos{1, 0}));
    EXPECT_EQ(grid.HitTest({26, 3}, true), (GridPos{1, 0}));
    Load("あいう", WritingMode::Manuscript);
    EXPECT_EQ(grid.HitTest({575, 394}, true), (GridPos{19, 1}));
    EXPECT_EQ(grid.HitTest({592, 20}, true), std::nullopt);
}

TEST_F(TextEditorTest, TypingBeyondTheTextFillsTheGap) {
    Load("ab\ncd");
    editor.Caret().SetCaret({5, 0});
    Type("x");
    editor.Caret().SetCaret({2, 4});
    Type("y");
    EXPECT_EQ(Plain(), "ab   x\ncd\n\n\n  y");
    EXPECT_EQ(Caret(), (GridPos{3, 4}));
}

TEST_F(TextEditorTest, TheCaretFollowsTypingOverTheWrapAndFillsEverySquare) {
    Type(Times("あ", 39));
    EXPECT_EQ(Caret(), (GridPos{1, 1}));

    Load("", WritingMode::Manuscript);
    Type(Times("あ", 20));
    EXPECT_EQ(Caret(), (GridPos{0, 1}));
    Type(Times("あ", 379) + "ん");
    EXPECT_EQ(Caret(), (GridPos{19, 19}));
    EXPECT_EQ(Plain(), Times("あ", 399) + "ん");
}

// A row that ends exactly at the page's edge is full: the caret behind its last cell, moved along it or clicked at its
// end stands at the start of the next row, whatever the rule that wraps an item says.
TEST_F(TextEditorTest, TheCaretNeverStandsAtTheEndOfARowThatReachesThePagesEdge) {
    metrics.narrow = 14;
    const struct {
        const char* name;
        WritingMode mode;
        std::int16_t width;
        std::int16_t height;
        Sjis text;
        QPoint rowEnd;
    } cases[] = {
        {"a picture as wide as the line", WritingMode::Horizontal, 614, 30, "", {613, 5}},
        {"a picture and a letter that reach the edge", WritingMode::Horizontal, 600, 30, "i", {613, 5}},
        {"a picture as long as the column", WritingMode::Vertical, 30, 395, "", {600, 394}},
        {"a picture and a letter that reach the foot", WritingMode::Vertical, 30, 381, "i", {600, 394}},
    };
    const auto standsInItsRow = [&](GridPos pos) {
        return pos.column == 0 || grid.GetCellPos(pos) < grid.RowLength()
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "at " << pos.column << ", " << pos.row;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load("", c.mode);
        editor.InsertCell({.width = c.width, .height = c.height, .kind = CellKind::Picture});
        Type(c.text);
        EXPECT_EQ(grid.IndexOf(Caret()), grid.Text().cells.size());
        EXPECT_TRUE(standsInItsRow(Caret()));
        EXPECT_EQ(Caret().row, 1);

        editor.Caret().SetCaret({});
        for (int step = 0; step < 3; ++step) {
            editor.Caret().SetCaret(editor.Caret().CaretNextCell());
            EXPECT_TRUE(standsInItsRow(Caret()));
        }
        const std::optional<GridPos> hit = grid.HitTest(c.rowEnd, true);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(standsInItsRow(*hit));
    }
}

TEST_F(TextEditorTest, ANewCharacterTakesOnlyWhatBothNeighboursShare) {
    Load("abcd");
    editor.Change([](FlowText& text) {
        text.cells[0] = text.cells[1] = CharacterCell('r', {.style = 1, .colour = 9, .link = 3, .message = 1});
    });
    editor.Caret().SetCaret({2, 0});
    Type("e");
    editor.Caret().SetCaret({1, 0});
    Type("i");
    EXPECT_EQ(grid.CellAt({1, 0}), CharacterCell('i', {.style = 1, .colour = 9, .link = 3, .message = 1}));
    EXPECT_EQ(grid.CellAt({3, 0}), CharacterCell('e', {}));
}

TEST_F(TextEditorTest, ParagraphsKeepTheirSizesWhenSplitAndJoined) {
    Load("ab\n\ncd\nef");
    editor.Caret().Select({{0, 2}, {0, 3}});
    editor.SetParagraphFont(2, false);
    EXPECT_EQ(grid.Text().levels, (std::vector{0, 0, 2, 0}));

    editor.Caret().SetCaret({1, 2});
    editor.NewParagraph();
    EXPECT_EQ(grid.Text().levels, (std::vector{0, 0, 2, 2, 0}));
    editor.Caret().SetCaret({0, 1});
    editor.DeleteAtCaret();
    EXPECT_EQ(grid.Text().levels, (std::vector{0, 2, 2, 0}));
    editor.Backspace();
    EXPECT_EQ(grid.Text().levels, (std::vector{0, 2, 0}));
    EXPECT_EQ(Plain(), "abc\nd\nef");

    editor.Caret().SelectAll();
    EXPECT_EQ(editor.GetSelectionFontLevel(), std::nullopt);
}

TEST_F(TextEditorTest, ASizeForTheWholePageReachesEveryParagraph) {
    Load("ab\ncd\nef");
    editor.Caret().SetCaret({1, 2});
    editor.SetParagraphFont(1, true);
    EXPECT_EQ(grid.Text().levels, (std::vector{1, 1, 1}));
    EXPECT_EQ(editor.GetSelectionFontLevel(), 1);
}

TEST_F(TextEditorTest, AnEditThatOverflowsTheGridChangesNothing) {
    const Sjis full = Times("a\n", 49) + "z";
    Load(full);
    editor.Caret().Select({{0, 0}, {1, 0}});
    EXPECT_FALSE(editor.InsertText("\r\r"));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(Plain(), full);
    EXPECT_TRUE(editor.Caret().IsSelectionActive());
}

TEST_F(TextEditorTest, TypingOnAFullPageIsRefusedAndNothingGoesInBehindTheCaret) {
    const Sjis typed = Times("一二三四五六七八九十", 100);
    for (const auto& [mode, onPage] :
         {std::pair(WritingMode::Horizontal, 24 * 38), std::pair(WritingMode::Vertical, 38 * 24),
          std::pair(WritingMode::Manuscript, 20 * 20)}) {
        Load("", mode);
        refusals = 0;
        Type(typed);
        EXPECT_EQ(Plain(), typed.Left(2 * onPage)) << "the text turns round at the page's last cell";
        EXPECT_EQ(refusals, 1000 - onPage);
        EXPECT_EQ(grid.CountPageCells(), grid.Text().cells.size()) << "the note would lose what the page shows";
    }
}

TEST_F(TextEditorTest, APageThatRunsPastItsEdgeKeepsItsTextButTakesNoMore) {
    const Sjis over = Times("あ", 24 * 38 + 50);
    Load(over);
    Type("い");
    editor.NewParagraph();
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(Plain(), over);
    editor.DeleteAtCaret();
    EXPECT_EQ(Plain(), Times("あ", 24 * 38 + 49));
}

TEST_F(TextEditorTest, ATextBeyondTheGridGainsNoParagraphThatAPageFileCannotHold) {
    Load(Times("あ", 76) + Times("\n", 49) + "z");
    editor.Caret().Select({{0, 0}, {0, 1}});
    EXPECT_FALSE(editor.NewParagraph());
    EXPECT_TRUE(DecodePageFile(EncodePageFile({{}, grid.Text(), {}}), 0));
}

TEST_F(TextEditorTest, UndoStepsBackByRunsOfTypingAndOfDeleting) {
    Type(Times("a", 12));
    editor.Backspace();
    editor.Backspace();
    Type("b");
    for (const Sjis& expected : {Times("a", 10), Times("a", 12), Times("a", 10)}) {
        editor.RestoreUndoSnapshot();
        EXPECT_EQ(Plain(), expected);
    }
    EXPECT_FALSE(editor.History().CanUndo()) << "the ring holds three";
}

TEST_F(TextEditorTest, RandomEditingKeepsTextCaretAndPageFileSound) {
    std::mt19937 random(7);
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    const auto somewhere = [&] {
        return grid.HitTest({below(kPageWidth), below(kPageHeight)}, true).value_or(Caret());
    };
    const std::vector<std::function<void()>> steps{
        [&] { editor.InsertText(Times("あx", below(40))); },
        [&] { editor.InsertCell({.width = 90, .height = 70, .kind = CellKind::Picture}); },
        [&] { editor.InsertClipCells(editor.CollectRecords().cells, editor.CollectRecords().levels); },
        [&] { editor.NewParagraph(); },
        [&] { editor.Backspace(); },
        [&] { editor.DeleteAtCaret(); },
        [&] { editor.SetParagraphFont(below(kFontLevels), below(9) == 0); },
        [&] { editor.RestoreUndoSnapshot(); },
        [&] { editor.Caret().SetCaret(somewhere()); },
        [&] { editor.Caret().ExtendTo(somewhere()); },
        [&] { editor.Caret().ExtendTo(below(2) ? editor.Caret().CaretNextRow() : editor.Caret().CaretPrevCell()); },
    };
    for (int step = 0; step < 6000; ++step) {
        if (step % 500 == 0) {
            Load("", static_cast<WritingMode>(step / 500 % 3));
        }
        steps[below(std::ssize(steps))]();
        const FlowText& text = grid.Text();
        ASSERT_EQ(text.levels.size(), text.ParagraphAt(text.cells.size()) + 1) << step;
        ASSERT_EQ(grid.CellsPastPage(), 0u) << step;
        const PageFile page{{}, text, 5};
        ASSERT_EQ(DecodePageFile(EncodePageFile(page), text.levels.back()), page) << step;
    }
}

TEST(KanaInput, HalfWidthKatakanaBecomeFullWidthAndTakeTheirMarks) {
    const auto typed = [](const Sjis& keys, bool autoDakuon) {
        KanaTyper typer(autoDakuon);
        Sjis text;
        for (const std::uint16_t code : keys.Codes()) {
            const KanaTyper::Typed result = typer.Type(code);
            text = result.replacesPrevious ? text.Left(text.size() - 1) : text;
            text.AppendCode(result.code);
        }
        return text;
    };
    EXPECT_EQ(typed("ｶﾞｳﾞﾊﾟﾂﾞｱﾞｶﾟa", true), "ガヴパヅア゛カ゜a");
    EXPECT_EQ(WidenKana("ｶﾞｳﾞﾊﾟﾂﾞｱﾞｶﾟaﾞ", true), "ガヴパヅアカ゜a゛");
    EXPECT_EQ(typed("ｶﾞ｡", false), "カ゛。");
    EXPECT_EQ(WidenKana("ｶﾞ｡", false), "カ゛。");
}

}  // namespace
}  // namespace kuralim::editor
