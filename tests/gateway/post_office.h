#pragma once

#include <gmock/gmock.h>

#include "base/files.h"
#include "base/format.h"
#include "formats/spool_set.h"
#include "formats/tagged_record.h"
#include "gateway/core/spool/transfer.h"
#include "kit/note_builder.h"
#include "kit/school.h"

namespace kuralim::gateway {

/// A school's spool, with a gateway whose complaints are collected.
class PostOffice : private Watcher {
public:
    PostOffice() {
        school.SetSystem("Internet", "LogFile", "2");
        Reload();
    }

    /// Call it after changing the school's settings.
    void Reload() {
        settings = LoadSettings(school.Programs());
        m_log = StartTransferLog(settings, SystemClock());
    }

    /// A pupil's mail to `recipient`, as the server queues it.
    SpoolSet Queue(const Sjis& recipient, const TaggedRecord& changes = {},
                   const Bytes& note = kit::NoteBuilder().Text("こんにちは\n").Encode()) {
        TaggedRecord record{
            {"INET", "1"},           {"ENV", "2"},     {"FRMB", "30101"},          {"FRMN", "山田 花子"},
            {"SCLP", "東京都"},      {"MAIL", "遠足"}, {"DATE", "20260405090700"}, {"TOXI", recipient},
            {"SCLN", "みどり小学校"}};
        for (const auto& [tag, value] : changes) {
            record.Set(tag, value);
        }
        const SpoolSet set(settings.SendFolder(), ++m_number);
        if (!note.empty()) {
            school.Put(set.Note(), note);
        }
        EXPECT_TRUE(set.Complete(*record.Build()));
        return set;
    }

    /// A mail that has been fetched.
    Path Fetched(const std::string& mail) {
        return school.Put(settings.FetchedFolder() / Format("B%07d.NML", ++m_number), AsBytes(mail));
    }

    std::vector<SpoolSet> Received() const { return SpoolSet::List(settings.ReceiveFolder()); }
    Sjis LogText() const { return *ReadText(ListFiles(settings.logDir, "MG*.LOG").at(0).path); }

    kit::School school;
    GatewaySettings settings;
    std::vector<Sjis> complaints;
    const Transfer transfer{settings, m_log, *this, SystemClock(), "90901"};

private:
    void Complain(const Sjis&, const Sjis& text) override { complaints.push_back(text); }
    void ShowProgress(const Sjis&) override {}

    TransferLog m_log;
    int m_number = 0;
};

inline std::string PlainMail(const Sjis& subject, const Sjis& moreFields = "To: midori@school.example\r\n") {
    return Format(
               "From: Suzuki <suzuki@example.org>\r\nDate: Wed, 5 Oct 05 09:07:03 +0900\r\nSubject: "
               "%s\r\n%s\r\nHello\r\n",
               subject, moreFields)
        .Raw();
}

}  // namespace kuralim::gateway
