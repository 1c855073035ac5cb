#pragma once

#include "client/databases/database.h"
#include "client/databases/list/step_dialog.h"
#include "client/databases/list/word_list_texts.h"
#include "client/databases/word_lists.h"

class QButtonGroup;
class QGroupBox;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

class ReadingField;
class RowList;

/// Adds, changes and deletes the keywords or the kinds of a database: first the reading, then the name.
class WordListDialog : public StepDialog {
protected:
    enum class Mode { Adding, Changing, Deleting };

    WordListDialog(QWidget* parent, ClientState& state, const CurrentDatabase& database, WordList words,
                   WordListTexts texts, std::size_t maxNameBytes);

    // One that refuses tells the user why.
    virtual bool AllowsName(const Sjis& /*name*/, Mode /*mode*/) { return true; }
    virtual bool AllowsDeleting(int /*wordCount*/) { return true; }

private:
    void LayOutBody();
    QGroupBox* NewForm();
    void LoadList();
    void EnterMode(Mode mode);
    void ShowStep(bool asksName);

    void Decide();
    void StoreWord();
    void DeleteWord();
    bool Confirm(const ListWord& word, const Sjis& question);
    void ShowLocked();
    const WordListTexts::Action& ActionTexts() const;

    OpenDatabase m_database;
    WordList m_words;
    WordListTexts m_texts;
    Mode m_mode = Mode::Adding;
    bool m_asksName = false;

    RowList* m_list;
    QButtonGroup* m_modes;
    QLabel* m_heading;
    QLabel* m_readingPrompt;
    ReadingField* m_reading;
    QLabel* m_namePrompt;
    desktop::EntryField* m_name;
    QGroupBox* m_form;
};

class CKeywordListDlg : public WordListDialog {
public:
    CKeywordListDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database);
};

class CCategoryListDlg : public WordListDialog {
public:
    CCategoryListDlg(QWidget* parent, ClientState& state, const CurrentDatabase& database);

private:
    bool AllowsName(const Sjis& name, Mode mode) override;
    bool AllowsDeleting(int wordCount) override;
};

}  // namespace kuralim::client
