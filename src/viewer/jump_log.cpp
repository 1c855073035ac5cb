#include "viewer/jump_log.h"

#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "base/places.h"

namespace kuralim::viewer {
namespace {

constexpr char kSection[] = "JumpLog";
constexpr int kLongestHistory = 1'000'000;

int Counter(const IniText& log, const Sjis& key) {
    return std::clamp(log.GetInt(kSection, key), 0, kLongestHistory);
}

void SetOrRemove(IniText& log, const Sjis& key, const Sjis& value) {
    if (value.empty()) {
        log.Remove(kSection, key);
    } else {
        log.Set(kSection, key, value);
    }
}

std::optional<CJumpLog::Place> PlaceAt(const IniText& log, const Sjis& noteKey, int pageEntry) {
    const int page = log.GetInt(kSection, Format("Page%u", pageEntry));
    if (page < 1) {
        return std::nullopt;
    }
    return CJumpLog::Place{log.Get(kSection, noteKey), page - 1};
}

}  // namespace

CJumpLog::CJumpLog() : m_file(TempFolder() / "KRV1000.TMP") {}

void CJumpLog::Push(int pageIndex, const Path& from, const Path& to) {
    const auto push = [&](IniText& log) {
        const int entry = Counter(log, "Point") + 1;
        log.SetInt(kSection, "No", entry);
        log.SetInt(kSection, "Point", entry);
        SetOrRemove(log, Format("Jump%u", entry), from.Text());
        SetOrRemove(log, Format("New%u", entry), to.Text());
        log.SetInt(kSection, Format("Page%u", entry), pageIndex + 1);
        for (const Sjis& key : {Sjis("Jump%u"), Sjis("New%u"), Sjis("Page%u")}) {
            log.Remove(kSection, Format(key, entry + 1));
        }
    };
    m_file.Change(push).Ignore();
}

std::optional<CJumpLog::Place> CJumpLog::Step(Direction direction, int currentPageIndex) {
    std::optional<Place> place;
    const auto step = [&](IniText& log) {
        const int count = Counter(log, "No");
        const int point = Counter(log, "Point");
        if (direction == Direction::Forward && count >= point + 2) {
            place = PlaceAt(log, Format("New%u", point + 1), point + 2);
            log.SetInt(kSection, "Point", point + 1);
        } else if (direction == Direction::Back && count > 0 && point > 0) {
            if (count == point) {
                // The newest page has no entry yet, and the way forward must find it again.
                log.SetInt(kSection, Format("Page%u", point + 1), currentPageIndex + 1);
                log.SetInt(kSection, "No", point + 1);
            }
            place = PlaceAt(log, Format("Jump%u", point), point);
            SetOrRemove(log, "Point", point > 1 ? Sjis::Number(point - 1) : Sjis());
        }
    };
    m_file.Change(step).Ignore();
    return place;
}

int CJumpLog::GetPoint() const {
    return Counter(*m_file.Read(), "Point");
}

void CJumpLog::Clear() {
    RemoveFile(m_file.FilePath()).Ignore();
}

}  // namespace kuralim::viewer
