#pragma once

#include <QFrame>
#include <array>

#include "client/databases/adding/record_upload.h"
#include "formats/client_files.h"

class QLabel;

namespace kuralim::client {

/// The entry that is being put together, as one row of a table. What is still open reads "？".
class EntrySummary : public QFrame {
public:
    EntrySummary();

    /// A larger window shows more of each text.
    void Show(const RecordUploadRequest& request, const Sjis& title, bool isParent, SizeMode size);

private:
    QLabel* m_number;
    QLabel* m_kind;
    QLabel* m_title;
    std::array<QLabel*, KeywordSlots::kTags.size()> m_keywords = {};
};

}  // namespace kuralim::client
