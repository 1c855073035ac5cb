#include <gmock/gmock.h>

#include <random>

#include "base/format.h"
#include "formats/base64.h"
#include "formats/japanese_text.h"
#include "formats/note/text_tokens.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/dates.h"
#include "gateway/core/mail/encodings.h"
#include "gateway/core/mail/note_to_text.h"
#include "gateway/core/mail/outgoing_mail.h"
#include "gateway/core/mail/text_to_note.h"
#include "gateway/core/settings/mail_account.h"
#include "kit/mail_provider.h"
#include "kit/note_builder.h"
#include "page/flow.h"
#include "page/fonts.h"
#include "page/glyphs.h"

namespace kuralim::gateway {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Sjis BlockOf(const NotePage& page) {
    return std::get<NoteText>(page.items.front()).bytes;
}

TEST(Charsets, JisHoldsEveryKanjiAndNothingOfEightBits) {
    EXPECT_EQ(SjisToJis("ABあいD"), "AB\x1B$B$\"$$\x1B(BD");
    EXPECT_EQ(JisToSjis(SjisToJis("表ソ①～熙ﾃｽﾄ髙")), "表ソ〓～熙テスト〓");
    // NEC's ∵ and IBM's ¬ have twins in JIS X 0208; ①, ㈱, 髙 and 﨑 do not.
    const Sjis twins = Sjis::FromBytes("\x87\x9A\xFA\x54\xEE\xF9");
    EXPECT_EQ(SjisToJis(twins), SjisToJis("∵¬¬"));
    EXPECT_TRUE(FitsJis(twins + "表ソ～熙ﾃ"));
    for (const Sjis& outside : std::vector<Sjis>{"①", "㈱", "髙", "﨑", "Ⅲ", "ⅲ"}) {
        EXPECT_FALSE(FitsJis("橋" + outside)) << outside;
    }
    EXPECT_EQ(SjisToUtf8("髙橋①" + Sjis::FromBytes("\xF0\x40")), "髙橋①〓");
    EXPECT_EQ(JisToSjis("\x1B(I1\x1B$B$\"\nx"), "ｱあ\nx");
    EXPECT_EQ(FromCharset("é漢\xFF!", "UTF-8"), "〓漢〓!");
    EXPECT_EQ(FromCharset("\xB4\xC1", "euc-jp"), "漢");
}

TEST(Charsets, AnEscapeOfAnotherSetBringsGetaMarksAndNoEscapeText) {
    const std::pair<std::string, Sjis> cases[] = {
        // JIS X 0212, as ISO-2022-JP-1 and -2 send it, until the next escape or the line end.
        {"a\x1B$(D0\"+d\x1B(Bb", "a〓〓b"},
        {"\x1B$(D0\"\r\nc", "〓\r\nc"},
        {"\x1B$A0!\x1B$B$\"\x1B(B", "〓あ"},
        {"\x1B(Hxy\x1B(Jz", "〓〓z"},
        // The long form of JIS X 0208, and its announcer.
        {"\x1B$(B$\"\x1B(B", "あ"},
        {"\x1B&@\x1B$B$\"\x1B(B.", "あ."},
        // A Latin set for the single shift of ISO-2022-JP-2: one character, and ASCII goes on.
        {"\x1B.A\x1BNi!", "〓!"},
        // Sets for shifts that never come leave the text as it is; an escape cut short goes alone.
        {"\x1B$)Cok\x1B", "ok"},
    };
    for (const auto& [jis, meant] : cases) {
        EXPECT_EQ(JisToSjis(jis), meant) << jis;
        EXPECT_EQ(FromCharset(jis, "iso-2022-jp-2"), meant) << jis;
    }
}

TEST(HeaderWords, AreReadInAnyCharsetAndWrittenAsWholeWords) {
    const std::pair<Sjis, Sjis> cases[] = {{"a =?ISO-2022-JP?B?GyRCJCIbKEI=?= b", "a あ b"},
                                           {"=?iso-2022-jp?q?=1B$B$_=1B(B?=", "み"},
                                           {"=?utf-8?Q?=E3=81=82_b?==?UTF-8?B?44GE?=", "あ bい"},
                                           {"=?x?Z?a?= =?utf-8?B?44GE", "=?x?Z?a?= =?utf-8?B?44GE"}};
    for (const auto& [written, meant] : cases) {
        EXPECT_EQ(DecodeWords(written), meant);
    }
    // As mail programs split a long subject: by bytes, here inside 件.
    const std::string utf8 = "分割された件名";
    const std::size_t cut = utf8.find("件") + 1;
    const Sjis split = Format("=?UTF-8?B?%s?= \t=?utf-8?b?%s?=", Sjis::FromBytes(EncodeBase64(utf8.substr(0, cut))),
                              Sjis::FromBytes(EncodeBase64(utf8.substr(cut))));
    const std::pair<Sjis, Sjis> joined[] = {
        {split, "分割された件名"},
        {"=?utf-8?Q?=E4=BB?= =?utf-8*ja?Q?=B6?=", "件"},
        {"=?utf-8?B?44GC?= =?iso-2022-jp?B?GyRCJCIbKEI=?=", "あ あ"},
    };
    for (const auto& [written, meant] : joined) {
        EXPECT_EQ(DecodeWords(written), meant) << written;
    }
    EXPECT_TRUE(EncodeWordB("Re: 3年2組 遠足　").StartsWith("Re: =?iso-2022-jp?B?"));
    EXPECT_EQ(DecodeWords(EncodeWordB("Re: 3年2組 遠足　")), "Re: 3年2組 遠足");
    EXPECT_EQ(QuotedPrintableDecode("abc=\r\nd=3d\r\n=zzf"), "abcd=\r\nf");
}

TEST(HeaderValues, AddressesNamesAndDates) {
    EXPECT_EQ(DecodeAddress("\"Taro Y\" < t@x.example > (work)").Line(), "Taro Y <t@x.example>");
    EXPECT_EQ(DecodeAddress("t@x.example (Taro)").Line(), "Taro <t@x.example>");
    EXPECT_EQ(DecodeAddressList("\"Y, T\" <t@x>; u@x,").size(), 2U);
    // A name that holds a comma, a dot or a quote keeps its quotes, in a record as in a header.
    const std::pair<Sjis, Sjis> quoted[] = {
        {"\"Grade 3, Class 1\" <class31@example.org>", "\"Grade 3, Class 1\" <class31@example.org>"},
        {"Grade 3, Class 1 <class31@example.org>", "\"Grade 3, Class 1\" <class31@example.org>"},
        // The first "<" ends the name, also within quotes.
        {"\"Y. \\\"T\\\" <x>\" <t@x>", "\"Y. \\\"T\\\"\" <t@x>"},
        {"\"ソ表, 組\" <s@x>", "\"ソ表, 組\" <s@x>"},
    };
    for (const auto& [field, line] : quoted) {
        EXPECT_EQ(DecodeAddress(field).Line(), line) << field;
    }
    EXPECT_EQ(EncodeNameB("Grade 3, 組").Left(2), "=?");
    EXPECT_EQ(DecodeWords(EncodeNameB("Grade 3, 組")), "Grade 3, 組");
    EXPECT_EQ(EncodeNameB("Grade 3 組"), "Grade 3 " + EncodeWordB("組"));
    EXPECT_EQ(DecodeWords(MakeFromLine("30101", "山田　花子", "東京都", "第一小学校", kShowGivenName)),
              "30101 花子 東京都 第一小");
    EXPECT_EQ(DateStamp(ParseRfcDate("Wed, 5 Oct 05 9:07:03 +0900")), "20051005090703");
    EXPECT_EQ(DateText(ParseRfcDate("5 oct 1999 09:07")), "1999.10. 5  9:07");
}

TEST(MailPassword, IsPaddedWithBlanks) {
    EXPECT_EQ(StoredPasswordEncode("abc"), "ODZhYmMgICAA");
    EXPECT_EQ(StoredPasswordDecode(StoredPasswordEncode("abcd")), "abcd");
    EXPECT_EQ(StoredPasswordDecode("ODdhYmMgICAA"), "");
}

TEST(MailAccount, APortNumberOutOfRangeReachesNoOtherPort) {
    const struct {
        Sjis written;
        std::uint16_t port;
    } cases[] = {{"", 25}, {"587", 587}, {"65535", 65535}, {"65561", 0}, {"-1", 0}, {"0", 0}};
    for (const auto& [written, port] : cases) {
        const IniText system = IniText::Parse(Format("[Internet]\r\nSMTPPORT=%s\r\nPOP3PORT=%s\r\n", written, written));
        EXPECT_EQ(MailAccount::Read(system).smtpPort, port) << written;
        EXPECT_EQ(MailAccount::Read(system).pop3Port, written.empty() ? 110 : port) << written;
    }
}

TEST(IncomingMail, HeaderPutsToFirstAndCarriesNoLineEnds) {
    const MimePart mail(
        "Received: by x; Mon, 1 Jan 2001 01:02:03\r\nCc: c@x\r\nTo: a@x,\r\n\tb@x\r\nSender: s@x\r\n"
        "Subject: =?utf-8?Q?a=0D=0A[Forged]=1B?=\r\nReferences: <1@x> <2@x>\r\n\r\n");
    const MailHeader header = ParseMailHeader(mail, {});
    EXPECT_EQ(header.firstRecipient.address, "a@x");
    EXPECT_EQ(header.recipients.back().address, "c@x");
    EXPECT_EQ(header.subject, "a[Forged]");
    EXPECT_EQ(header.returnPath, "s@x");
    EXPECT_EQ(header.inReplyTo, "2@x");
    EXPECT_EQ(DateStamp(header.date), "20010101010203");
}

TEST(IncomingMail, WhatPythonComposesBecomesAReadableNote) {
    const kit::ScratchFolder folder;
    const Sjis text =
        "あしたは遠足です。おべんとうと水とうをわすれずに持ってきてください。表の門に八時に集合します。\n";
    for (const char* charset : {"iso-2022-jp", "utf-8", "smtputf8"}) {
        const std::string raw = kit::RunMailTool({"compose", charset, "midori@school.example", "遠足のお知らせ",
                                                  text.Utf8(), folder.Put("picture", "not really").Native()});
        const MimePart mail(raw);
        const Note note = TextToNote(ParseMailHeader(mail, {}), WalkMime(mail, "GIF,PNG"));
        EXPECT_EQ(note.header.Title(), "遠足のお知らせ") << charset;
        EXPECT_EQ(note.header.Author(), "鈴木 一郎") << charset;
        EXPECT_TRUE(note.header.IsFromOutside());
        ASSERT_EQ(note.pages.at(0).items.size(), 2U);
        EXPECT_EQ(BlockOf(note.pages[0]), text.Replaced("\n", "\r\n")) << charset;
        EXPECT_EQ(AsChars(*std::get<NoteObject>(note.pages[0].items[1]).file.Read()), "not really");
        EXPECT_TRUE(WalkMime(mail, "GIF").attachments.empty());
    }
}

TEST(IncomingMail, TextThatNamesNoCharsetIsReadAsUtf8JisOrShiftJisAndStoredAsCp932) {
    const std::string sjis = Sjis("運動会").Raw();
    const struct {
        std::string raw;
        Sjis header;
        Sjis text;
    } cases[] = {
        {"運動会のお知らせ", "運動会のお知らせ", "運動会のお知らせ"},
        {sjis, "運動会", "運動会"},
        {SjisToJis("運動会") + " =?utf-8?B?44GC?=", "運動会 あ", "運動会 =?utf-8?B?44GC?="},
        {"é😀ソ表", "〓〓ソ表", "〓〓ソ表"},
        {"\x80"
         "a\xA0\xFD"
         "b\x85\x40" +
             sjis.substr(0, 1),
         "〓a〓〓b〓〓", "〓a〓〓b〓〓"},
        {"\xE9\x81", Sjis::FromBytes("\xE9\x81"), Sjis::FromBytes("\xE9\x81")},
        // EUC-JP reads as half-width katakana and the school's own characters in Shift-JIS; the kanji of Shift-JIS's
        // second level read as EUC-JP too, and stay Shift-JIS.
        {"\xB1\xF3\xC2\xAD\xA4\xCE\xA4\xAA\xC3\xCE\xA4\xE9\xA4\xBB", "遠足のお知らせ", "遠足のお知らせ"},
        {"\xB3\xD8\xB9\xBB", "学校", "学校"},
        {"\xB2\xF1\xB5\xC4", "会議", "会議"},
        {Sjis("ﾃｽﾄ 爐").Raw(), "ﾃｽﾄ 爐", "ﾃｽﾄ 爐"},
        {Sjis("爐爛").Raw(), "爐爛", "爐爛"},
        // Shift-JIS with half-width katakana beside other characters is never EUC-JP.
        {Sjis("ﾃｽﾄです").Raw(), "ﾃｽﾄです", "ﾃｽﾄです"},
        {Sjis("件名：ｵｼﾗｾ").Raw(), "件名：ｵｼﾗｾ", "件名：ｵｼﾗｾ"},
        {Sjis("ｶﾞｯｺｳ ﾀﾞﾖﾘ 4月号").Raw(), "ｶﾞｯｺｳ ﾀﾞﾖﾘ 4月号", "ｶﾞｯｺｳ ﾀﾞﾖﾘ 4月号"},
        {Sjis("ﾒｰﾙ ﾃｽﾄ").Raw(), "ﾒｰﾙ ﾃｽﾄ", "ﾒｰﾙ ﾃｽﾄ"},
        {Sjis("ｱﾝｹｰﾄ（回答）").Raw(), "ｱﾝｹｰﾄ（回答）", "ｱﾝｹｰﾄ（回答）"},
    };
    for (const auto& c : cases) {
        const std::string text = "From: " + c.raw + " <a@x>\r\nSubject: " + c.raw + "\r\n\r\n" + c.raw + "\r\n";
        const MimePart mail(text);
        const MailHeader header = ParseMailHeader(mail, {});
        EXPECT_EQ(header.subject, c.header) << c.raw;
        EXPECT_EQ(header.from.name, c.header) << c.raw;
        EXPECT_EQ(WalkMime(mail, "").text, c.text + "\r\n") << c.raw;
    }
}

TEST(IncomingMail, CharsetsGoByTheLabelsThatMailersUseAndAnUnknownOneReadsAsUndeclaredText) {
    const std::string utf8 = "日本語の本文です";
    const std::string sjis = Sjis("日本語の本文です").Raw();
    const std::pair<std::string, std::string> cases[] = {
        {"x-euc-jp", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCB\xDC\xCA\xB8\xA4\xC7\xA4\xB9"},
        {"x-sjis", sjis},
        {"Windows-31J", sjis},
        {"csShiftJIS", sjis},
        {"x-unknown", sjis},
        {"x-unknown", utf8},
        {"x-unknown", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xCB\xDC\xCA\xB8\xA4\xC7\xA4\xB9"},
        {"unicode-1-1-utf-8", utf8},
        {"iso-2022-jp", utf8},
    };
    for (const auto& [label, bytes] : cases) {
        const std::string text = "Subject: =?" + label + "?B?" + EncodeBase64(bytes) +
                                 "?=\r\nContent-Type: text/plain; charset=" + label + "\r\n\r\n" + bytes + "\r\n";
        const MimePart mail(text);
        EXPECT_EQ(ParseMailHeader(mail, {}).subject, "日本語の本文です") << label;
        EXPECT_EQ(WalkMime(mail, "").text, "日本語の本文です\r\n") << label;
    }
    // What CP932 does not have becomes 〓: Korean in the label of its Windows code page.
    const MimePart korean(
        "Subject: =?ks_c_5601-1987?B?x9Gxuw==?=\r\nContent-Type: text/plain; charset=ks_c_5601-1987\r\n\r\n"
        "\xC7\xD1\xB1\xB9 ok\r\n");
    EXPECT_EQ(ParseMailHeader(korean, {}).subject, "〓〓");
    EXPECT_EQ(WalkMime(korean, "").text, "〓〓 ok\r\n");
}

TEST(IncomingMail, UnfoldingTakesAwayTheLineBreakAloneExceptBetweenEncodedWords) {
    const std::pair<std::string, Sjis> cases[] = {
        {"bug demonstration\r\n 1234", "bug demonstration 1234"},
        {"a\r\n\tb\r\n  c", "a b  c"},
        {"=?utf-8?B?44GC?=\r\n =?utf-8?B?44GE?=", "あい"},
        {"=?utf-8?B?44GC?=\r\n =?iso-2022-jp?B?GyRCJCIbKEI=?=", "ああ"},
        {"=?utf-8?B?44GC?=\r\n b", "あ b"},
    };
    for (const auto& [folded, meant] : cases) {
        const std::string text = "Subject: " + folded + "\r\n\r\n";
        EXPECT_EQ(ParseMailHeader(MimePart(text), {}).subject, meant) << folded;
    }
}

TEST(IncomingMail, Base64PassesOverWhatIsNotInItsAlphabet) {
    const std::pair<std::string, std::string> cases[] = {
        {"SGVs bG8g!!V29y\r\nbGQ=\r\n", "Hello World"},
        {"=\r\n==== SGVsbG8=\r\n", "Hello"},
        {"SGk=\r\nIHRoZXJl\r\n", "Hi there"},
        {"SGVsbG8==", "Hello"},
        {"=", ""},
    };
    for (const auto& [encoded, decoded] : cases) {
        EXPECT_EQ(DecodeBase64(encoded), decoded) << encoded;
    }
    for (const std::string type : {"text/plain; charset=utf-8", "image/png; name=\"a.png\""}) {
        const std::string text = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: " + type +
                                 "\r\nContent-Transfer-Encoding: base64\r\n\r\n= 5pel5pys *\r\n--b--\r\n";
        const MailBody body = WalkMime(MimePart(text), "PNG");
        EXPECT_EQ(body.text + (body.attachments.empty() ? Sjis() : Sjis::FromBytes(body.attachments[0].content)),
                  type.starts_with("text") ? Sjis("日本\r\n") : Sjis::FromBytes("日本"))
            << type;
    }
}

TEST(IncomingMail, APartTypedOnlyTextOrUnreadablyIsPlainText) {
    for (const std::string type : {"text; charset=us-ascii", "text", "text plain; charset=utf-8", "/plain"}) {
        const std::string text = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: " + type +
                                 "\r\n\r\nHello\r\n--b--\r\n";
        const MimePart mail(text);
        EXPECT_EQ(WalkMime(mail, "PNG").text, "Hello\r\n") << type;
    }
}

TEST(IncomingMail, AForwardedMailIsKeptAsATextInCp932) {
    const std::string sjis = Sjis("表").Raw();
    const struct {
        std::string raw;
        Sjis text;
    } cases[] = {
        {"Subject: 運動会\r\n\r\né\r\n", "Subject: 運動会\r\n\r\n〓"},
        {"Subject: " + sjis + "\x80\x01\r\n\r\n\tb\x85\x40\r\n", "Subject: 表〓\r\n\r\n\tb〓"},
        {SjisToJis("表") + "\r\n", "表"},
    };
    for (const auto& c : cases) {
        const std::string text =
            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n\r\nSee below\r\n"
            "--b\r\nContent-Type: message/rfc822\r\n\r\n" +
            c.raw + "--b--\r\n";
        const MimePart mail(text);
        const MailBody body = WalkMime(mail, "");
        EXPECT_EQ(body.text, "See below\r\n");
        ASSERT_EQ(body.attachments.size(), 1U);
        EXPECT_EQ(body.attachments[0].extension, "TXT");
        EXPECT_EQ(Sjis::FromBytes(body.attachments[0].content), c.text) << c.raw;
    }
}

TEST(IncomingMail, ABareCrBreaksTheLine) {
    const MimePart plain("Subject: a\r\n\r\nb\rc\r\n\r\nd\r");
    EXPECT_EQ(WalkMime(plain, "").text, "b\r\nc\r\n\r\nd\r\n");
    const MimePart quoted("Content-Transfer-Encoding: quoted-printable\r\n\r\nb=0Dc\r\n");
    EXPECT_EQ(WalkMime(quoted, "").text, "b\r\nc\r\n");
}

TEST(IncomingMail, ParametersMayComeInPiecesAndInACharset) {
    const std::pair<std::string, Sjis> cases[] = {
        {"x/y; name*=UTF-8''%E9%81%A0%E8%B6%B3.png", "遠足.png"},
        {"x/y; name*0*=utf-8'ja'%E9%81%A0; name*1*=%E8%B6%B3; name*2=\".png\"", "遠足.png"},
        {"x/y; name*1=\"b\"; name*0=\"a;\"", "a;b"},
        {"x/y; name=\"old\"; name*=''new", "new"},
        {"x/y; name=\"old\"; name*1=x", "old"},
        {"x/y; name*=us-ascii''100%25%2", "100%%2"},
    };
    for (const auto& [type, name] : cases) {
        const std::string text = "Content-Type: " + type + "\r\n\r\n";
        EXPECT_EQ(MimePart(text).Parameter("Content-Type", "name"), name) << type;
    }

    const MimePart mail(
        "Content-Type: multipart/mixed; boundary*=us-ascii''b\r\n\r\n--b\r\n\r\nfirst\r\n--b\r\n"
        "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment;\r\n"
        " filename*0*=UTF-8''%E9%81%A0%E8%B6%B3%E3%81%AE;\r\n "
        "filename*1*=%E5%86%99%E7%9C%9F.png\r\n\r\nYWJj\r\n--b--\r\n");
    ASSERT_EQ(mail.Parts().size(), 2U);
    EXPECT_EQ(mail.Parts()[1].FileName(), "遠足の写真.png");
    const MailBody body = WalkMime(mail, "PNG");
    EXPECT_EQ(body.text, "first\r\n");
    ASSERT_EQ(body.attachments.size(), 1U);
    EXPECT_EQ(body.attachments[0].extension, "PNG");
}

TEST(IncomingMail, AnUnfinishedMultipartKeepsWhatItHasAndNoEscapes) {
    const MimePart mail(
        "Content-Type: multipart/mixed; boundary=b\r\n\r\nignored\r\n--b\r\n\r\na\x1B"
        "1\x82\r\n--bx\r\n--b\r\nContent-Type: image/jpeg; name=\"../x.jpeg\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nYWJj\r\n");
    const MailBody body = WalkMime(mail, "JPG");
    EXPECT_EQ(body.text, "a1〓\r\n--bx\r\n");
    ASSERT_EQ(body.attachments.size(), 1U);
    EXPECT_EQ(body.attachments[0].extension, "JPG");
    EXPECT_EQ(AsChars(body.attachments[0].content), "abc");
}

TEST(TextToNote, FillsPagesOf24LinesAndLinksWebAddresses) {
    EXPECT_EQ(TextToNote({}, {}).pages.size(), 1U);
    const Note full = TextToNote({}, {Sjis::Repeat('x', 76 * 24 + 1)});
    ASSERT_EQ(full.pages.size(), 2U);
    EXPECT_EQ(BlockOf(full.pages[1]), "x");
    EXPECT_EQ(TextToNote({}, {Sjis::Repeat('x', 200'000)}).pages.size(), 99U);
    EXPECT_EQ(BlockOf(TextToNote({}, {"ｱ\"http://a/b\"!"}).pages[0]),
              "ア\"\x1B"
              "A\"http://a/b\"http://a/b\x1C"
              "A\"!");
}

/// The line in which a reader shows each character of a page's text, and each end of a paragraph, in the font of a
/// note from a mail.
std::vector<int> ReaderLines(const Sjis& text) {
    page::GlyphFonts fonts;
    const page::GlyphFont& font = fonts.Get({.pixelSize = page::PixelsOfPoints(12)});
    page::Flow flow(WritingMode::Horizontal, {}, 0);
    std::vector<int> lines;
    for (std::size_t at = 0; at < text.size();) {
        const bool isLineEnd = text[at] == '\r';
        const std::size_t size = isLineEnd ? 2 : text.CharSizeAt(at);
        lines.push_back(isLineEnd ? flow.EndParagraph(font.Depth()).line
                                  : flow.PlaceCharacter(font.Advance(text.Mid(at, size)), font.Depth()).line);
        at += size;
    }
    return lines;
}

/// `piece` `times` over.
Sjis Repeated(const Sjis& piece, int times) {
    Sjis text;
    for (int time = 0; time < times; ++time) {
        text += piece;
    }
    return text;
}

// A reader lays out each page of a note anew. Each page that a mail fills must show all it holds, and hold as much as
// it can show: only a character that would begin a 25th line, or the end of a paragraph on the 24th, goes on.
TEST(TextToNote, FillsEachPageAsFarAsAReaderShowsIt) {
    constexpr int kLines = 24;
    std::minstd_rand random(7);
    const Sjis pieces[] = {"x", "漢", "\xB1", "。", " ", "\r\n", "\r\n\r\n", "①"};
    Sjis mixed;
    while (mixed.size() < 6000) {
        mixed += pieces[random() % std::size(pieces)];
    }
    const struct {
        const char* name;
        Sjis text;
    } cases[] = {
        {"narrow letters", Sjis::Repeat('x', 76 * 30)},
        {"kanji", Repeated("漢", 38 * 30)},
        {"a kanji that no longer fits", Repeated(Sjis::Repeat('x', 75) + "漢", 30)},
        {"half-width kana", Sjis::Repeat('\xB1', 1000)},
        {"paragraphs that end at the edge", Repeated(Sjis::Repeat('x', 76) + "\r\n", 30)},
        {"paragraphs that end just short of it", Repeated(Sjis::Repeat('x', 75) + "\r\n", 30)},
        {"empty lines", Repeated("\r\n", 60) + "end"},
        {"a mixture", mixed},
    };
    for (const auto& c : cases) {
        const Note note = TextToNote({}, {c.text});
        Sjis all;
        for (std::size_t page = 0; page < note.pages.size(); ++page) {
            const Sjis block = BlockOf(note.pages[page]);
            const std::string where = std::string(c.name) + ", page " + std::to_string(page + 1);
            EXPECT_LT(ReaderLines(block).back(), kLines) << where;
            if (page + 1 < note.pages.size()) {
                const Sjis next = BlockOf(note.pages[page + 1]);
                const std::size_t size = next[0] == '\r' ? 2 : next.CharSizeAt(0);
                const int line = ReaderLines(block + next.Left(size)).back();
                EXPECT_TRUE(line >= kLines || (size == 2 && next[0] == '\r' && line == kLines - 1)) << where;
            }
            all += block;
        }
        EXPECT_EQ(all, ToFullWidth(c.text)) << c.name;
    }
}

TEST(NoteToText, EndsEveryPageOfALongerNoteWithAFormFeedAndItsNumber) {
    kit::NoteBuilder note;
    note.Text("a\n");
    EXPECT_THAT(NoteToText(note.Model()).lines, ElementsAre("a"));

    const Sjis first = "-------------------P. 1-------------------";
    const Sjis second = "-------------------P. 2-------------------";
    note.Link(2, "つぎ").NewPage().Text(Sjis::Repeat('b', 3000));
    note.Page().number = 2;
    EXPECT_THAT(NoteToText(note.Model()).lines,
                ElementsAre("a", "つぎ", "\f", first, Sjis::Repeat('b', 3000), "\f", second));

    note.Picture(ToBytes("GIF89a"))
        .Object({.block = NoteObject::Block::Typed, .type = "\"\r\n", .file = NotePayload::FromBytes({1})});
    const PlainNote plain = NoteToText(note.Model());
    EXPECT_EQ(plain.lines.at(3), first);
    EXPECT_EQ(plain.files.at(0).name, "KRPM0201.GIF");
    EXPECT_EQ(plain.files.at(1).name, "KRPM0202.DAT");
}

TEST(OutgoingMail, CutsLongLinesDoublesDotsAndLetsNoValueAddAField) {
    const Result<OutgoingMail> mail = ComposeForAnybody({.messageId = "1\r\nBcc: x@y", .subject = "s\r\n\r\n."},
                                                        {{".", "x", Sjis::Repeat('y', 130)}});
    std::string text;
    for (const OutgoingMail::Piece& piece : mail->pieces) {
        text += piece.lines;
    }
    EXPECT_THAT(text, HasSubstr("Message-Id: <1Bcc: x@y>\r\n"));
    EXPECT_THAT(text, HasSubstr("Subject: s.\r\nMIME-Version: 1.0\r\n"));
    const std::string piece = std::string(64, 'y') + "\r\n";
    EXPECT_THAT(text, testing::EndsWith("\r\n\r\n..\r\nx\r\n" + piece + piece + "yy\r\n"));
}

}  // namespace
}  // namespace kuralim::gateway
