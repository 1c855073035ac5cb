#pragma once

#include "roster/core/editing/identity.h"

class QWidget;

namespace kuralim::roster {

/// Asks the teacher who a name is. Escape answers none of these, since every answer decides whose notes a pupil gets.
class IdentityDialogs : public IdentityQuestions {
public:
    explicit IdentityDialogs(QWidget* parent) : m_parent(parent) {}

    std::optional<Sjis> ChooseNamesake(const Sjis& name, const std::vector<Candidate>& namesakes) override;
    bool ConfirmRename(const Sjis& oldName, const Sjis& newName) override;
    std::optional<Sjis> ChooseRenamed(const Sjis& name, const std::vector<Candidate>& others) override;

private:
    QWidget* m_parent;
};

}  // namespace kuralim::roster
