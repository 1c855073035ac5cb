#pragma once

#include <span>
#include <vector>

#include "publishing/core/settings/work_copy.h"

namespace kuralim::publishing {

/// A board or database as the teacher sees and ticks it.
struct ChoiceRow {
    Entry entry;
    Sjis name;
    Sjis subject;
    Sjis grade;
    /// yyyy.mm.dd; empty when it is not on the site.
    Sjis convertedOn;
    bool convert = false;
    bool remove = false;
    bool special = false;
    bool needsRebuild = false;

    /// Unticking what is on the site takes it off at the next conversion.
    void SetConvert(bool ticked) {
        convert = ticked;
        remove = !ticked && !convertedOn.empty();
    }
};

/// The boards that have a name, or the databases that have one and are not deleted, in group order.
std::vector<ChoiceRow> ReadChoices(const WorkCopy& work, Section section);

void SaveChoices(WorkCopy& work, std::span<const ChoiceRow> rows);

/// Has everything that stays on the site written anew, so that new standard settings reach every page.
void RebuildAllPublished(WorkCopy& work);

/// The start pages of the published databases, then the site's top page.
std::vector<Sjis> StartPages(const WorkCopy& work);

}  // namespace kuralim::publishing
