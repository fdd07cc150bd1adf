/*
 * Checks how the bytes of PDF strings become UTF-8 and how date strings become day numbers.
 * ConvertToStr and ConvertToText use different tables for unmarked bytes but must agree on text
 * that starts with the UTF-16 mark FE FF. ConvertToDate counts days from 30 December 1899 with the
 * time as a fraction and ignores the zone, which ConvertToDateOffset reads separately in minutes.
 * DateToISO8601 then joins the two.
 */
#include "pdf/base/PDFUtils.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

namespace quillan {
namespace {

// Takes numbers so that NULs and bytes above 0x7F can be listed without hexadecimal escapes
// running into the letters after them.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

struct TDecodeCase {
    const char* name;
    std::string bytes;
    std::string expected; // UTF-8
};

TEST(TextDecoding, ConvertToStrUsesWindows1252)
{
    // Codes that Windows-1252 leaves undefined, such as 0x81, come out as the code point of the
    // same value. Both mark bytes are needed for UTF-16, so FE 41 is read as two characters. The
    // expected text with a NUL needs its length given.
    const std::vector<TDecodeCase> cases = {
        {"ascii", "Title 1", "Title 1"},
        {"empty", "", ""},
        {"euro", Bytes({0x80}), "\u20AC"},
        {"quotes and dashes", Bytes({0x93, 0x96, 0x97, 0x94}), "\u201C\u2013\u2014\u201D"},
        {"ellipsis, trade mark, Y diaeresis", Bytes({0x85, 0x99, 0x9F}), "\u2026\u2122\u0178"},
        {"undefined codes keep their value", Bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D}), "\u0081\u008D\u008F\u0090\u009D"},
        {"latin-1 range", Bytes({0xA0, 0xAD, 0xE9, 0xFF}), "\u00A0\u00AD\u00E9\u00FF"},
        {"control bytes and NUL", Bytes({0x00, 0x16, 0x7F}), std::string("\0\x16\x7F", 3)},
        {"FE without FF is not a mark", Bytes({0xFE, 0x41}), "\u00FE" "A"},
    };
    for (const TDecodeCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TPDFUtils::ConvertToStr(test.bytes), test.expected);
    }
}

TEST(TextDecoding, ConvertToTextUsesPDFDocEncoding)
{
    // The same byte can mean something else than in ConvertToStr: 0x80 is a bullet here and the
    // euro sign there, while the euro sign sits at 0xA0.
    const std::vector<TDecodeCase> cases = {
        {"ascii", "Hello (world)", "Hello (world)"},
        {"0x16 gives U+0017", Bytes({0x16}), "\u0017"},
        {"0x7F, 0x9F and 0xAD give a hyphen", Bytes({0x7F, 0x9F, 0xAD}), "---"},
        {"other undefined codes keep their value", Bytes({0x00, 0x01, 0x15, 0x17}), std::string("\0\x01\x15\x17", 4)},
        {"accents 0x18..0x1F", Bytes({0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F}),
         "\u02D8\u02C7\u02C6\u02D9\u02DD\u02DB\u02DA\u02DC"},
        {"0x80..0x87", Bytes({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}),
         "\u2022\u2020\u2021\u2026\u2014\u2013\u0192\u2044"},
        {"0x88..0x8F", Bytes({0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F}),
         "\u2039\u203A\u2212\u2030\u201E\u201C\u201D\u2018"},
        {"0x90..0x97", Bytes({0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97}),
         "\u2019\u201A\u2122\uFB01\uFB02\u0141\u0152\u0160"},
        {"0x98..0x9E", Bytes({0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E}), "\u0178\u017D\u0131\u0142\u0153\u0161\u017E"},
        {"euro at 0xA0", Bytes({0xA0}), "\u20AC"},
        {"latin-1 above 0xA0", Bytes({0xA1, 0xE9, 0xFF}), "\u00A1\u00E9\u00FF"},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\tb\nc\rd"},
    };
    for (const TDecodeCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TPDFUtils::ConvertToText(test.bytes), test.expected);
    }
}

TEST(TextDecoding, UTF16BigEndianAfterMark)
{
    // A surrogate pair joins as 0x10000 + (high - 0xD800) × 0x400 + (low - 0xDC00): D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A broken sequence empties the whole result, even
    // when an H was read before it.
    const std::vector<TDecodeCase> cases = {
        {"mark only", Bytes({0xFE, 0xFF}), ""},
        {"ascii", Bytes({0xFE, 0xFF, 0x00, 'H', 0x00, 'i'}), "Hi"},
        {"two and three byte forms", Bytes({0xFE, 0xFF, 0x00, 0xE9, 0x20, 0xAC, 0x4E, 0x2D}), "\u00E9\u20AC\u4E2D"},
        {"surrogate pair", Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00, 0x00, '!'}), "\U0001F600!"},
        {"highest code point", Bytes({0xFE, 0xFF, 0xDB, 0xFF, 0xDF, 0xFF}), "\U0010FFFF"},
        {"a second mark is a character", Bytes({0xFE, 0xFF, 0xFE, 0xFF, 0x00, 'x'}), "\uFEFF" "x"},
        {"odd trailing byte fails", Bytes({0xFE, 0xFF, 0x00, 'H', 0x00}), ""},
        {"high surrogate at the end fails", Bytes({0xFE, 0xFF, 0x00, 'H', 0xD8, 0x3D}), ""},
        {"high surrogate before a letter fails", Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0x00, 'H'}), ""},
        {"two high surrogates fail", Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xD8, 0x3D, 0xDE, 0x00}), ""},
        {"lone low surrogate fails", Bytes({0xFE, 0xFF, 0x00, 'H', 0xDE, 0x00}), ""},
        {"mark then a single byte fails", Bytes({0xFE, 0xFF, 0x41}), ""},
    };
    for (const TDecodeCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TPDFUtils::ConvertToStr(test.bytes), test.expected);
        EXPECT_EQ(TPDFUtils::ConvertToText(test.bytes), test.expected);
    }
}

TEST(TextDecoding, Dates)
{
    constexpr double Invalid = PDFInvalidDate;
    // 23 Dec 1998 is day 36152; 19:52 is 1192 minutes of 1440.
    const double evening = 36152 + 1192.0 / 1440;
    struct Case {
        const char* name;
        std::string text;
        double expected;
    };
    // The year takes four characters, the other parts two each, and a missing part takes its
    // lowest value. D2020 is therefore read as year 0202, since the D counts as 0, with a single 0
    // left over that is too short for a month; 1 January 202 is day -620180. A part out of range
    // makes the whole date invalid. Before the origin the time is still added: 29 December 1899 is
    // day -1, and 6:00 makes it -0.75.
    const std::vector<Case> cases = {
        {"year only", "D:2020", 43831},
        {"year without prefix", "2020", Invalid},
        {"only \"D:\" is dropped, a bare D reads as a 0 digit", "D2020", -620180},
        {"full", "D:19981223195200", evening},
        {"full with seconds", "D:20240229235959", 45351 + 86399.0 / 86400},
        {"time zone ignored", "D:19981223195200-08'00'", evening},
        {"time zone with positive offset", "D:19981223195200+10'30'", evening},
        {"Z time zone", "D:19981223195200Z", evening},
        {"zone right after the hour does not become minutes", "D:1998122319+05'00'", 36152 + 19.0 / 24},
        {"zone right after the minute does not become seconds", "D:199812231952+10'00'", evening},
        {"month and day default", "D:202003", 43891},
        {"one character of a component is absent", "D:2020031", 43891},
        {"quotes removed", "D:\"2020\"0102", 43832},
        {"text before D is skipped", "  xyD:2020", 43831},
        {"non-digits count as 0", "D:20a0", 36526},
        {"no D", "2020-01-01", Invalid},
        {"empty", "", Invalid},
        {"fewer than four characters", "D:202", Invalid},
        {"month 13", "D:20201301", Invalid},
        {"month 0", "D:20200001", Invalid},
        {"day 32", "D:20200132", Invalid},
        {"29 February in a common year", "D:20190229", Invalid},
        {"29 February 2000", "D:20000229", 36585},
        {"year 0", "D:0000", Invalid},
        {"first day of year 1", "D:0001", -693593},
        {"hour 24", "D:2020010124", Invalid},
        {"minute 60", "D:202001011260", Invalid},
        {"second 60", "D:20200101120060", Invalid},
        {"before the origin counts the time forward", "D:18991229060000", -0.75},
        {"letters only", "D:abcdefgh", Invalid},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // 1e-9 of a day is under a tenth of a millisecond, so an error of one second would show.
        EXPECT_NEAR(TPDFUtils::ConvertToDate(test.text), test.expected, 1e-9);
    }
}

TEST(TextDecoding, DateOffsetsAndTheirISOForm)
{
    // An empty offset means that no usable zone was given and the ISO form ends after the time.
    // Zero is a real zone and is written as +00:00.
    struct Case {
        const char* text;
        std::optional<int> offset;
        const char* iso;
    };
    // The sign covers hours and minutes: -08'00' is -480 and +0530 is 5 × 60 + 30 = 330. The local
    // time is kept as written and not shifted to UTC. A malformed zone loses only the offset,
    // while an invalid date gives an empty ISO text and no offset even if its zone is well formed.
    const std::vector<Case> cases = {
        {"D:20161231184323+01'00'", 60, "2016-12-31T18:43:23+01:00"},
        {"D:19981223195200-08'00'", -480, "1998-12-23T19:52:00-08:00"},
        {"D:19981223195200+0530", 330, "1998-12-23T19:52:00+05:30"},
        {"D:1998122319+05'00'", 300, "1998-12-23T19:00:00+05:00"},
        {"D:19981223195200+05", 300, "1998-12-23T19:52:00+05:00"},
        {"D:19991231235959Z", 0, "1999-12-31T23:59:59+00:00"},
        {"D:19991231235959Z00'00'", 0, "1999-12-31T23:59:59+00:00"},
        {"D:19991231235959", std::nullopt, "1999-12-31T23:59:59"},
        {"D:19991231235959+25'00'", std::nullopt, "1999-12-31T23:59:59"},
        {"D:19991231235959+01'x0'", std::nullopt, "1999-12-31T23:59:59"},
        {"D:19991231235959+1", std::nullopt, "1999-12-31T23:59:59"},
        {"D:20201301+01'00'", std::nullopt, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const std::optional<int> offset = TPDFUtils::ConvertToDateOffset(test.text);
        EXPECT_EQ(offset, test.offset);
        EXPECT_EQ(TPDFUtils::DateToISO8601(TPDFUtils::ConvertToDate(test.text), offset), test.iso);
    }
}

} // namespace
} // namespace quillan
