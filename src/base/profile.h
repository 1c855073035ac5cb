#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/file.h"
#include "base/ini_text.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim {

struct ProfileEdit;

/// An INI file that other threads and programs may change at any time. A missing file reads as empty.
///
/// Profiles are cheap to make and to copy, and safe from any thread: those of one path share one parsed copy, which is
/// read again only when the file has changed.
class Profile {
public:
    Profile() = default;
    /// `sharing` is for the file if a change makes it.
    explicit Profile(const Path& path, Sharing sharing = Sharing::Everyone);

    const Path& FilePath() const { return m_path; }

    /// The contents now; never null, and unaffected by later changes. Use it to read many keys, or keys that belong
    /// together.
    std::shared_ptr<const IniText> Read() const;
    /// The same, but a file that is there and cannot be read is an error, not an empty file: where a missing file
    /// means "nothing to check", an unreadable one must not. Only nothing at the path, not even a link, is missing.
    Result<std::shared_ptr<const IniText>> ReadChecked() const;
    Sjis Get(const Sjis& section, const Sjis& key, const Sjis& fallback = {}) const;
    int GetInt(const Sjis& section, const Sjis& key, int fallback = 0) const;
    bool IsOn(const Sjis& section, const Sjis& key, bool fallback = false) const;

    /// Locks the file against other threads and programs, lets `edit` work on its current contents, and replaces the
    /// file once if anything differs. `edit` may read this file but must not change it through another call. A file
    /// that exists and cannot be read is never replaced.
    Status Change(const std::function<void(IniText&)>& edit) const;
    /// Changes files that must agree: all are written and synced before any is replaced, so that a full disk changes
    /// none. The edits run in the order given, those of one file on the same contents, and the files are replaced in
    /// the order in which they first come: whoever reads the last one replaced finds the others done. A rename that
    /// fails leaves those before it replaced: `inPlace`, if given, tells for each edit whether its file holds it. A
    /// throw, short of memory, comes only while every file is as it was.
    static Status ChangeTogether(const std::vector<ProfileEdit>& edits, std::vector<bool>* inPlace = nullptr);
    Status Set(const Sjis& section, const Sjis& key, const Sjis& value) const;
    Status SetInt(const Sjis& section, const Sjis& key, std::int64_t value) const;
    Status Remove(const Sjis& section, const Sjis& key) const;
    Status RemoveSection(const Sjis& section) const;

    /// How many times this process has parsed a file, for tests and figures.
    static std::uint64_t ParseCount();

    /// The settings files that administrators edit by hand, such as NOTESYS.INI, must be CP932: one saved as UTF-8
    /// would spread garbled text to every PC. Once its name (without case) is given here, reading one that is not
    /// stops the program with exit code 1, after `tell` has shown the message (UTF-8), which names the file, the line
    /// and the command that converts it. `tell` may be called on any thread that reads a profile, and must have shown
    /// the message when it returns.
    static void CheckEncodingOf(const std::vector<Sjis>& fileNames);
    static void OnMisencodedSettings(std::function<void(const std::string& message)> tell);

private:
    struct Cached;
    class Pending;
    static std::shared_ptr<Cached> CacheOf(const Path& path);
    /// Read(), with the reason why there is nothing; `nativeName`, if given, gets the name that was looked at.
    Result<std::shared_ptr<const IniText>> ReadOrFail(std::string* nativeName = nullptr) const;

    Path m_path;
    Sharing m_sharing = Sharing::Everyone;
    std::shared_ptr<Cached> m_cached;
};

/// One file's edit in a change of several files.
struct ProfileEdit {
    Profile file;
    std::function<void(IniText&)> edit;
};

}  // namespace kuralim
