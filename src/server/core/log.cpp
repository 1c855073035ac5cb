#include "server/core/log.h"

#include <algorithm>
#include <cstdio>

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
    return Sjis::FromBytes(bytes);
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
    m_fileName.clear();
    open_daily_file(m_clock.LocalNow());
}

void log::open_daily_file(const LocalTime& now) {
    const Sjis name = Format("%s%04d%02d%02d.LOG", m_prefix, now.year, now.month, now.day);
    if (m_folder.empty() || name == m_fileName) {
        return;
    }
    m_fileName = name;
    m_file = File::Open(m_folder / name, File::Mode::Append).ValueOr({});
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

void admin_message(const Sjis& text) {
    console_error("クラリムサーバからのメッセージ: コンピュータ管理者へ\n" + text);
}

}  // namespace kuralim::server
