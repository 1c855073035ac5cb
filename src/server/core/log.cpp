#include "server/core/log.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kuralim::server {
namespace {

constexpr std::size_t kMaxLineSize = 1022;

void print_line(std::FILE* stream, const Sjis& text) {
    const std::string line = text.TrimmedRight("\n").Utf8() + '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

Sjis on_one_line(const Sjis& message) {
    std::string bytes = message.Raw();
    if (bytes.ends_with('\n')) {
        bytes.pop_back();
    }
    std::replace_if(
        bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    // What a client sent, such as a name, would steer the terminal that shows the log.
    return ShownSafely(Sjis::FromBytes(bytes));
}

}  // namespace

void log::open(const Path& folder, const Sjis& levels) {
    const std::lock_guard guard(log_lock);
    m_levels.fill(kOff);
    for (const Sjis& token : levels.Words(" ,")) {
        const int level = token.After(":").ToInt();
        if (token.StartsWithNoCase("all")) {
            m_levels.fill(token.StartsWithNoCase("all:") ? level : static_cast<int>(LogLevel::Flow));
        } else if (const auto category = static_cast<std::size_t>(token.ToInt()); category < m_levels.size()) {
            m_levels[category] = level;
        }
    }
    m_folder = folder;
    m_day.reset();
    open_daily_file(m_clock.LocalNow());
}

void log::open_daily_file(const LocalTime& now) {
    // Every line comes this way: the name is made again only when the day is another.
    const std::array day = {now.year, now.month, now.day};
    if (m_folder.empty() || day == m_day) {
        return;
    }
    // The day is taken once its file is open: a name that finds no memory is made again at the next line.
    m_file =
        File::Open(m_folder / Format("%s%04d%02d%02d.LOG", m_prefix, now.year, now.month, now.day), File::Mode::Append)
            .ValueOr({});
    m_day = day;
    if (!m_file.IsOpen()) {
        console_error(Format("WARNING: Can't Open logpath: %s\n", m_folder));
        m_folder = {};
    }
}

void log::write(const Sjis& message) {
    const std::lock_guard guard(log_lock);
    const LocalTime now = m_clock.LocalNow();
    open_daily_file(now);
    const Sjis line =
        Format("%s,%ld,%s", now.Text("%Y/%m/%d %H:%M:%S"), user_class_tls, on_one_line(message)).Left(kMaxLineSize);
    if (!m_file.IsOpen()) {
        console_error(line);
        return;
    }
    m_file.Write((line + "\r\n").View()).Ignore();
    m_dirty = true;
}

void log::flush() {
    const std::lock_guard guard(log_lock);
    if (std::exchange(m_dirty, false) && m_file.IsOpen()) {
        m_file.Sync().Ignore();
    }
}

void console_line(const Sjis& text) {
    print_line(stdout, text);
}

void console_error(const Sjis& text) {
    print_line(stderr, text);
}

namespace {

Sjis owner_and_mode(const struct stat& about) {
    const passwd* user = ::getpwuid(about.st_uid);
    const group* team = ::getgrgid(about.st_gid);
    const std::string owner = user ? user->pw_name : std::to_string(about.st_uid);
    const std::string members = team ? team->gr_name : std::to_string(about.st_gid);
    return Format("%s:%s %04o", Sjis::FromUtf8(owner), Sjis::FromUtf8(members), about.st_mode & 07777);
}

/// The reason for a denial, told with the folder that denies it: often a parent of the path.
Sjis denial(const Path& path, const Sjis& doing, const struct stat& about) {
    return Format("%sを%s: %s（%s）", path, doing, Sjis::FromUtf8(Status::Error(EACCES).Message()),
                  owner_and_mode(about));
}

}  // namespace

Sjis access_problem(const Path& path, int access) {
    const std::string name = path.Native();
    struct stat about {};
    if (::stat(name.c_str(), &about) != 0) {
        const Status failure = Status::LastError();
        if (failure.Code() == EACCES) {
            // A folder on the way cannot be searched: tell the first of them.
            std::vector<Path> above;
            for (Path folder = path.Parent(); !folder.empty(); folder = folder.Parent()) {
                above.push_back(folder);
                if (folder.Parent() == folder) {
                    break;
                }
            }
            for (auto folder = above.rbegin(); folder != above.rend(); ++folder) {
                if (::access(folder->Native().c_str(), X_OK) != 0 && ::stat(folder->Native().c_str(), &about) == 0) {
                    return denial(*folder, "開けません", about);
                }
            }
        }
        return Format("%sを開けません: %s", path, Sjis::FromUtf8(failure.Message()));
    }
    if (S_ISDIR(about.st_mode)) {
        access |= X_OK;
    }
    if (::access(name.c_str(), access) != 0) {
        return denial(path, (access & W_OK) != 0 ? Sjis("読み書きできません") : Sjis("読めません"), about);
    }
    return {};
}

void admin_message(const Sjis& text) {
    console_error("クラリムサーバからのメッセージ: コンピュータ管理者へ\n" + text);
}

}  // namespace kuralim::server
