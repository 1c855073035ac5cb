#pragma once

#include <cstdint>

#include "base/sjis.h"

// What all pages of the site share. Whatever a user wrote goes through one of the two escapes, after it has been cut
// and padded.

namespace kuralim::publishing {

/// For text and for attribute values in either kind of quotes.
Sjis EscapeHtml(const Sjis& text);
/// For the inside of a JavaScript string, in a script or in an event attribute.
Sjis EscapeScript(const Sjis& text);

/// Whether it begins "http://", "https://" or "ftp://", in any case.
bool IsWebAddress(const Sjis& address);
/// The escaped address of a database's exit. One that is no web address counts from the site root, where `toRoot`
/// leads.
Sjis ExitAddress(const Sjis& endAddress, const Sjis& toRoot);

/// "#rrggbb".
Sjis HtmlColour(std::uint32_t rgb);

inline constexpr char kCharsetLine[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n";
inline constexpr char kPlainBodyTag[] =
    "<BODY TEXT=black BGCOLOR=white LINK=\"#004200\" VLINK=\"#004200\" ALINK=\"#004200\">\n";

/// Keeps search robots out when `excludeRobots`; else empty.
Sjis RobotsLine(bool excludeRobots);
/// The start of a page, up to and including its encoding and the robots line. The head stays open.
Sjis OpenHead(bool excludeRobots);
Sjis ScriptElement(const Sjis& code);

/// The style block of the board lists, the two indexes and the who page.
Sjis WriteListStyleHead();
/// The style block of a database's list.
Sjis WriteIndexStyleHead();
/// The rules for the buttons in the heading of a database's pages.
Sjis DatabaseButtonRules();

}  // namespace kuralim::publishing
