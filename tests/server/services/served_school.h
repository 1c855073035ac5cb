#pragma once

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/files.h"
#include "formats/board_files.h"
#include "formats/spool_set.h"
#include "kit/school.h"
#include "server/host.h"

namespace kuralim::server {

/// Sends this process's standard error into a file for as long as it lives.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const Path& file) : m_file(file), m_kept(::dup(STDERR_FILENO)) {
        const int into = ::open(file.Native().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(into, 0);
        ::dup2(into, STDERR_FILENO);
        ::close(into);
    }
    ~StandardErrorCapture() { Restore(); }

    /// Its lines that begin with `start`, as written: in UTF-8.
    std::vector<std::string> Lines(const std::string& start) {
        Restore();
        return LinesSoFar(start);
    }

    /// The same while it goes on taking them.
    std::vector<std::string> LinesSoFar(const std::string& start) const {
        std::vector<std::string> lines;
        for (const Sjis& line : ReadText(m_file)->Split('\n')) {
            if (line.Raw().starts_with(start)) {
                lines.push_back(line.Raw());
            }
        }
        return lines;
    }

private:
    void Restore() {
        if (m_kept >= 0) {
            ::dup2(m_kept, STDERR_FILENO);
            ::close(std::exchange(m_kept, -1));
        }
    }

    Path m_file;
    int m_kept;
};

/// A school whose server runs inside the test, so that the test owns its clock and can make its disk fail.
class ServedSchool : public testing::Test {
protected:
    ~ServedSchool() override { Stop(); }

    /// Every start runs one pass of the nightly maintenance.
    void Start() {
        Stop();
        m_host.emplace(clock);
        ASSERT_TRUE(m_host->start(school.Programs()));
        m_thread = std::thread([this] { m_host->serve(); });
    }

    void Stop() {
        if (m_thread.joinable()) {
            m_host->request_stop();
            m_thread.join();
        }
        m_host.reset();
    }

    void AdvanceDays(int days) { clock.Advance(std::chrono::hours(24 * days)); }

    void SetBoard(int group, const Sjis& key, const Sjis& value) const {
        ASSERT_TRUE(Profile(BoardDirectoryFile(school.KuralimPath())).Set(Format("Group %d", group), key, value));
    }

    /// The records of the sets that wait for the gateway, which are removed as the gateway would.
    std::vector<TaggedRecord> TakeSent() const {
        std::vector<TaggedRecord> records;
        for (const SpoolSet& set : SpoolSet::List(school.SpoolPath() / "SEND")) {
            records.push_back(TaggedRecord::From(*set.ReadHeader()));
            EXPECT_TRUE(set.Remove());
        }
        return records;
    }

    /// Leaves a set as the gateway would, and returns after the server has made a pass over it.
    SpoolSet Import(const TaggedRecord& record, const Sjis& note = "note") {
        SpoolSet set(school.SpoolPath() / "RECEIVE", ++m_lastSet);
        school.Put(set.Note(), note);
        EXPECT_TRUE(set.Complete(*record.Build()));
        RunImport();
        return set;
    }

    void RunImport() const {
        kit::ProtocolClient client = school.Connect();
        client.Send("006 IMPORT");
        client.Settle();
    }

    static std::vector<Sjis> Values(const std::vector<TaggedRecord>& records, Tag tag) {
        std::vector<Sjis> values;
        for (const TaggedRecord& record : records) {
            values.push_back(record.Get(tag));
        }
        return values;
    }

    kit::School school;
    ManualClock clock{{2025, 6, 10, 9, 30, 0}};

private:
    std::optional<Host> m_host;
    std::thread m_thread;
    int m_lastSet = 0;
};

MATCHER_P2(HasValue, tag, value, "") {
    *result_listener << arg.Build().value_or("");
    return arg.HasTag(tag) && arg.Get(tag) == Sjis::FromUtf8(value);
}

}  // namespace kuralim::server
