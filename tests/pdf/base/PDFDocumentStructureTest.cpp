/*
 * Tests how the outer structure of a PDF file is read: header and version, startxref, classic
 * tables and cross-reference streams, object streams, stream data, and the rebuild that scans a
 * file whose cross-reference data can't be used. Files are put together with TPDFTestFile or by
 * hand, damaged where a case needs it, and opened in one fixed order: read the version, save the
 * start position, read the cross-reference chain. The repository carries the state between these
 * steps, as reading the chain or rebuilding fills in the entries by which objects are resolved
 * later. Values and failures both become short strings through Describe and Outcome, so one
 * expected column can hold either.
 */
#include "pdf/base/PDFBase.h"
#include "pdf/base/PDFDocumentParser.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFStructureCheck.h"
#include "pdf/base/PDFStructureParser.h"
#include "support/PDFAllocationPeak.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillan {
namespace {

using namespace std::string_literals;
using test::Describe;
using test::TPDFTestFile;

// Runs an action and names what came of it, so that failures and results can share one
// column of a table.
template <typename F>
std::string Outcome(F&& action)
{
    // Handlers are tried from the top and the first match wins, so the general EPDFException
    // handler stands last. An exception of another kind, such as the std::logic_error of the
    // damage helpers, isn't caught here and fails the test.
    try {
        return action();
    } catch (const EPDFAbortException&) {
        return "abort";
    } catch (const EPDFIndexError&) {
        return "index error";
    } catch (const EPDFException& error) {
        return "error: "s + error.what();
    }
}

bool IsOneOf(const std::string& value, const std::vector<std::string>& accepted)
{
    return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

// How an object nested far deeper than the lexer goes reads: its levels down to the limit,
// the innermost one empty.
std::string CutNesting(const std::string& open, const std::string& close, const std::string& empty)
{
    // The result holds MaxNestingDepth openers, the empty innermost value, then as many closers.
    // If the limit were 2, "[" with "[]" would give "[[[]]]", so the innermost value stands one
    // level below the counted ones.
    std::string text;
    for (int level = 0; level < TPDFBaseParser::MaxNestingDepth; ++level)
        text += open;
    text += empty;
    for (int level = 0; level < TPDFBaseParser::MaxNestingDepth; ++level)
        text += close;
    return text;
}

std::string Offset10(int64_t offset)
{
    // Classic table entries and patched /Prev values need a fixed width, so the number is padded
    // with zeros: 123 becomes "0000000123". 32 bytes hold any 64-bit value with its sign and
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(offset));
    return text;
}

// A big-endian field of a cross-reference stream entry.
std::string Field(uint64_t value, int width)
{
    std::string bytes;
    // The highest byte goes first: 258 in two bytes gives 01 02. A width of 0 gives no bytes at
    // all, and a value too large for the width loses its upper bytes without notice. The width
    // must not pass 8, or the shift would reach the size of the value.
    for (int b = width - 1; b >= 0; --b)
        bytes += static_cast<char>((value >> (8 * b)) & 0xFF);
    return bytes;
}

// Replaces what follows the last "startxref" up to the end of its number's line.
std::string WithStartXref(std::string data, std::string_view value)
{
    // The search runs from the end because a file with updates holds one startxref for each
    // section, and the last one is where reading begins.
    size_t keyword = data.rfind("startxref\n");
    if (keyword == std::string::npos)
        throw std::logic_error("no startxref to damage");
    // "startxref\n" is 10 characters long, so this is the first character of the number. If no
    // line end follows, replace() stops at the end of the data.
    size_t numberStart = keyword + 10;
    size_t numberEnd = data.find('\n', numberStart);
    data.replace(numberStart, numberEnd - numberStart, value);
    return data;
}

std::string ReplaceFirst(std::string data, std::string_view from, std::string_view to)
{
    // A file built without the expected text must not slip through as an undamaged case, hence the
    // exception. Callers that need the stated offsets to stay right pass a replacement of the same
    // length, such as ten digits for ten letters.
    size_t found = data.find(from);
    if (found == std::string::npos)
        throw std::logic_error("text to replace is missing");
    data.replace(found, from.size(), to);
    return data;
}

// What a test keeps of an opened file. Repository has to be set before the parser, objects or
// streams are asked for; Trailer may stay null, which TrailerValue reports as "missing".
struct TLoadedFile {
    TPDFPtr<TPDFDocumentRepository> Repository;
    TPDFPtr<TPDFReaderDictionary> Trailer;
    TPDFVersion Version = v1_0;
    // What reading the cross-reference chain gave before a rebuild: "trailer", "none" or the
    // failure.
    std::string Chain;

    TPDFDocumentParser& Parser() { return Repository->GetParser(); }
    // No object at all reads as "none", which the tables keep apart from "null", the object of
    // that name. Failures are named by Outcome, so one unreadable object doesn't end a loop over
    // many.
    std::string Resolve(int32_t number)
    {
        return Outcome([&] { return Describe(Repository->ResolveObject(number).Get()); });
    }
    // A null result is turned into text before it can be dereferenced, so "no stream" tells an
    // object that isn't a stream from a stream whose data are empty. Decoding runs inside the
    // action too, so its failures are named as well.
    std::string StreamData(int32_t number)
    {
        return Outcome([&] {
            TPDFPtr<TPDFStream> stream = Repository->GetStream(number);
            return stream ? stream->GetUncompressedData() : "no stream"s;
        });
    }
    std::string TrailerValue(std::string_view key)
    {
        TPDFBase* value = nullptr;
        if (!Trailer || !Trailer->TryGetObject(key, value))
            return "missing";
        return Describe(value);
    }
};

// A repository over the file, its header read, ready for the cross-reference chain.
TPDFPtr<TPDFDocumentRepository> OpenRepository(std::string data)
{
    // ReadVersion comes first, as it finds the header, sets the position offset and leaves the
    // parser behind the header line; SaveStartPosition then records that place. The chain is left
    // to the caller, who can still look into the repository when reading it throws.
    auto repository = MakePDF<TPDFDocumentRepository>(std::move(data));
    repository->GetParser().ReadVersion();
    repository->GetParser().SaveStartPosition();
    return repository;
}

// Opens a file the way the document does: header, then the cross-reference chain.
TLoadedFile LoadChain(std::string data)
{
    TLoadedFile file;
    file.Repository = MakePDF<TPDFDocumentRepository>(std::move(data));
    TPDFDocumentParser& parser = file.Parser();
    file.Version = parser.ReadVersion();
    parser.SaveStartPosition();
    // An exception from the chain isn't caught here and leaves the caller without a file. Tests
    // that expect one wrap the whole call in Outcome or work with OpenRepository instead.
    file.Trailer = parser.ReadCrossReferenceChain();
    file.Chain = file.Trailer ? "trailer" : "none";
    return file;
}

// Opens a file whose cross-reference data is expected to be unusable: the chain is read (and
// its outcome kept), then the file is scanned.
TLoadedFile LoadRebuilt(std::string data)
{
    TLoadedFile file;
    file.Repository = MakePDF<TPDFDocumentRepository>(std::move(data));
    TPDFDocumentParser& parser = file.Parser();
    file.Version = parser.ReadVersion();
    parser.SaveStartPosition();
    // The outcome is only recorded, since a failure is the expected case and the rebuild has to
    // follow it either way.
    file.Chain = Outcome([&] { return parser.ReadCrossReferenceChain() ? "trailer"s : "none"s; });
    // Reading the chain moves the parser to wherever startxref led, so it has to go back behind
    // the header before the scan, or objects ahead of that place would be passed over.
    parser.RestoreStartPosition();
    file.Trailer = parser.Rebuild();
    return file;
}

// Describe lists dictionary keys in sorted order, so this text comes back as "<</Pages 2 0 R /Type
// /Catalog>>" in the expectations.
const char* const Catalog = "<</Type /Catalog /Pages 2 0 R>>";
const char* const Pages = "<</Type /Pages /Kids [] /Count 0>>";

// Catalog, page tree and one content stream under a classic table.
TPDFTestFile SmallFile(std::string_view trailerKeys = "/Size 4 /Root 1 0 R")
{
    // The trailer keys are a parameter so that a test can name a catalog the file doesn't have.
    // The content stream is 15 bytes long, a number the structure report counts on.
    TPDFTestFile file;
    file.AddObject(1, Catalog);
    file.AddObject(2, Pages);
    file.AddStream(3, "<<>>", "0 0 m 10 10 l S");
    file.AddXrefTable(trailerKeys);
    return file;
}

// ---------------------------------------------------------------------------------------
// Header and version

TEST(DocumentStructureHeader, VersionAndStartFromHeaderLine)
{
    // PositionOffset is minus the number of bytes ahead of "%PDF-", and Start is the true position
    // just behind the header line. For "garbage line\n%PDF-1.3\n" that is -13 and 13 + 9 = 22.
    struct Case {
        std::string Header;
        TPDFVersion Version;
        int64_t PositionOffset;
        int64_t Start;
    };
    // The line may end in LF, CR or CR LF, and text behind the version is skipped with it:
    // "%PDF-1.5abc\n" starts at 12. A version that is absent or not one of the known ones, such as
    // 1.9 or 2.0, reads as v1_7 and isn't a failure.
    const std::vector<Case> cases = {
        {"%PDF-1.0\n", v1_0, 0, 9},
        {"%PDF-1.1\r\n", v1_1, 0, 10},
        {"%PDF-1.2\r", v1_2, 0, 9},
        {"%PDF-1.3\n", v1_3, 0, 9},
        {"%PDF-1.4\n", v1_4, 0, 9},
        {"%PDF-1.5abc\n", v1_5, 0, 12},
        {"%PDF-1.6\n", v1_6, 0, 9},
        {"%PDF-1.7\n", v1_7, 0, 9},
        {"%PDF-2.0\n", v1_7, 0, 9},
        {"%PDF-1.9\n", v1_7, 0, 9},
        {"%PDF-\n", v1_7, 0, 6},
        {"\xEF\xBB\xBF%PDF-1.2\n", v1_2, -3, 12},
        {"garbage line\n%PDF-1.3\n", v1_3, -13, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Header);
        // An object follows directly, so skipping too much of the header line would show in the
        // saved start position.
        auto repository = MakePDF<TPDFDocumentRepository>(c.Header + "1 0 obj\n<<>>\nendobj\n");
        TPDFDocumentParser& parser = repository->GetParser();
        EXPECT_EQ(parser.ReadVersion(), c.Version);
        EXPECT_EQ(parser.FPositionOffset, c.PositionOffset);
        parser.SaveStartPosition();
        EXPECT_EQ(parser.FStartPosition, c.Start);
    }
}

TEST(DocumentStructureHeader, MissingHeaderIsAFormatError)
{
    // Covers empty input, a first line that is no comment, comments without a header behind them
    // and a comment without a line end. "%PDF 1.4" doesn't count as a header, since the hyphen is
    // missing.
    const std::vector<std::string> files = {
        "",
        "1 0 obj\n<<>>\nendobj\n",
        "%comment\nno header on this line\n",
        "%PDF 1.4\n1 0 obj\n<<>>\nendobj\n",
        "%only a comment",
        "%first\n\n%PDF 1.4\n",
    };
    for (const std::string& data : files) {
        SCOPED_TRACE(data);
        auto repository = MakePDF<TPDFDocumentRepository>(data);
        EXPECT_THROW(repository->GetParser().ReadVersion(), EPDFAbortException);
    }
}

TEST(DocumentStructureHeader, JunkBeforeHeaderShiftsEveryOffset)
{
    TPDFTestFile file = SmallFile();
    // Offsets in the file count from the header, as if the junk had been prepended later.
    TLoadedFile loaded = LoadChain("JNK" + file.Data());
    EXPECT_EQ(loaded.Version, v1_4);
    // The true position is the stated offset minus FPositionOffset: with three bytes of junk, a
    // stated n is found at n + 3. Without this shift the startxref value and each table entry
    // would lead three bytes too far to the front.
    EXPECT_EQ(loaded.Parser().FPositionOffset, -3);
    ASSERT_TRUE(loaded.Trailer);
    EXPECT_EQ(loaded.TrailerValue("Root"), "1 0 R");
    EXPECT_EQ(loaded.Resolve(1), "<</Pages 2 0 R /Type /Catalog>>");
    EXPECT_EQ(loaded.Resolve(2), "<</Count 0 /Kids [] /Type /Pages>>");
    EXPECT_EQ(loaded.StreamData(3), "0 0 m 10 10 l S");
}

// ---------------------------------------------------------------------------------------
// startxref and the cross-reference chain

TEST(DocumentStructureChain, CrossReferenceOffsetFromFileTail)
{
    // The number is returned as stated and not compared with the file size: this head is 29 bytes
    // and the plain tail 20, so 123 lies past the end and is still the expected result.
    const std::string head = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\n";
    struct Case {
        const char* Name;
        std::string Tail;
        std::string Expected;
    };
    // Two failures are kept apart. With a marker or keyword present but no usable integer the
    // result is the invalid value; with neither of them the read aborts. The 60 spaces put the
    // keyword 74 bytes ahead of the marker, which is too far for it to be found.
    const std::vector<Case> cases = {
        {"plain", "startxref\n123\n%%EOF\n", "123"},
        {"comment before the number", "startxref\n%note\n123\n%%EOF\n", "123"},
        {"marker followed by junk", "startxref\n123\n%%EOF\n" + std::string(100, 'x'), "123"},
        {"no end marker", "startxref\n123\n", "123"},
        {"real number", "startxref\n12.5\n%%EOF\n", "invalid"},
        {"no number", "startxref\n\n%%EOF\n", "invalid"},
        {"keyword too far from the marker", "startxref\n123\n" + std::string(60, ' ') + "%%EOF\n", "invalid"},
        {"neither keyword nor marker", "trailer\n<<>>\n", "abort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto repository = MakePDF<TPDFDocumentRepository>(head + c.Tail);
        // Nothing but the tail is read here, without ReadVersion, so no header shift is in play
        // and the number can be compared as it stands.
        EXPECT_EQ(Outcome([&] {
                      int64_t offset = repository->GetParser().ReadCrossReferencesOffset();
                      return offset == PDFInvalidValue ? "invalid"s : std::to_string(offset);
                  }),
                  c.Expected);
    }
}

TEST(DocumentStructureChain, StartXrefPastTheTableIsCorrected)
{
    TPDFTestFile file("%PDF-1.4\n%ab\n");
    file.AddObject(1, "<</Type /Catalog>>");
    file.AddObject(2, "(two)");
    file.AddXrefTable("/Size 3 /Root 1 0 R");
    // The bytes at 10 and 11 are the two letters of the "%ab" comment. Header and comment lines
    // stay whole, while a stated offset of 13, just behind the comment, now belongs to byte 11.
    std::string data = file.Data();
    // Two bytes go missing before any object: every offset stated in the file, startxref
    // included, now points two bytes past its target.
    data.erase(10, 2);

    TLoadedFile loaded = LoadChain(data);
    ASSERT_TRUE(loaded.Trailer);
    // The sign follows the same rule as for junk ahead of the header, where the value is negative:
    // stated offset minus 2 gives the true position. The objects resolve only if the correction
    // found for the table is used for the entries too.
    EXPECT_EQ(loaded.Parser().FPositionOffset, 2);
    EXPECT_EQ(loaded.Resolve(1), "<</Type /Catalog>>");
    EXPECT_EQ(loaded.Resolve(2), "(two)");
}

TEST(DocumentStructureChain, NewerSectionWinsAndLoopsTerminate)
{
    // The three ways in which the older and the newer section name each other through /Prev.
    enum TPrev { Linear, SelfLoop, TwoSectionLoop };
    struct Case {
        const char* Name;
        TPrev Prev;
        std::string Object1;
    };
    // Object 1 is listed in the older table and object 5 in both. When the newest section names
    // itself the older one is never reached, so object 1 reads as "none", while the trailer and
    // the new object 5 are still there.
    const std::vector<Case> cases = {
        {"linear", Linear, "<</Type /Catalog>>"},
        {"newest section names itself", SelfLoop, "none"},
        {"oldest section leads back to the newest", TwoSectionLoop, "<</Type /Catalog>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFTestFile file;
        file.AddObject(1, "<</Type /Catalog>>");
        file.AddObject(5, "(old)");
        // Where the newer section will start isn't known yet, so ten letters hold the place. They
        // are replaced by ten digits later, which leaves the offsets already written into both
        // tables valid.
        int64_t first = file.AddXrefTable(c.Prev == TwoSectionLoop ? "/Size 6 /Root 1 0 R /Prev PPPPPPPPPP"
                                                                   : "/Size 6 /Root 1 0 R");
        file.AddObject(5, "(new)");
        // Taken before the table is added, because a section that names itself needs its own
        // offset while it is being written.
        int64_t second = file.Size();
        file.AddXrefTable("/Size 6 /Root 1 0 R /Newest true", c.Prev == SelfLoop ? second : first);
        std::string data = file.Data();
        if (c.Prev == TwoSectionLoop)
            data = ReplaceFirst(data, "PPPPPPPPPP", Offset10(second));

        TLoadedFile loaded = LoadChain(data);
        ASSERT_TRUE(loaded.Trailer);
        EXPECT_EQ(loaded.TrailerValue("Newest"), "true");
        EXPECT_EQ(loaded.Resolve(5), "(new)");
        EXPECT_EQ(loaded.Resolve(1), c.Object1);
    }
}

TEST(DocumentStructureChain, ClassicEntryLineEnds)
{
    struct Case {
        const char* Name;
        std::string Ending;
        std::string Expected;
    };
    // The fields of an entry take 18 bytes: ten digits, a space, five digits, a space and the type
    // letter. Two end bytes make the usual 20, and a single LF is accepted as well. A single CR is
    // followed at once by the first digit of the next entry, and that aborts.
    const std::vector<Case> cases = {
        {"CR LF", "\r\n", "(two)"},
        {"space LF", " \n", "(two)"},
        {"space CR", " \r", "(two)"},
        {"CR CR", "\r\r", "(two)"},
        {"LF only (19-byte entry)", "\n", "(two)"},
        {"CR alone before the next entry", "\r", "abort"},
        {"space then a letter", " x", "abort"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        int64_t two = file.AddObject(2, "(two)");
        int64_t table = file.Size();
        // The same ending is used for each of the three entries, so the object asked for lies
        // behind two of them: a reader that takes a wrong number of bytes per entry would be out
        // of step by then.
        file.Raw("xref\n0 3\n0000000000 65535 f" + c.Ending + Offset10(one) + " 00000 n" + c.Ending + Offset10(two) +
                 " 00000 n" + c.Ending + "trailer\n<</Size 3 /Root 1 0 R>>\n");
        file.AddStartXref(table);

        // The bad endings throw while the chain is read, before any object is resolved, so the
        // load has to be inside the action as well.
        std::string result = Outcome([&] {
            TLoadedFile loaded = LoadChain(file.Data());
            return loaded.Resolve(2);
        });
        EXPECT_EQ(result, c.Expected);
    }
}

TEST(DocumentStructureChain, ClassicEntryFieldsAreReadByteExactly)
{
    TPDFTestFile file;
    int64_t one = file.AddObject(1, "<</Type /Catalog>>");
    int64_t two = file.AddObject(2, "(two)");
    int64_t table = file.Size();
    // Object 3 has an entry type that is neither f nor n; object 4 is free.
    file.Raw("xref\n1 4\n" + Offset10(one) + " 00000 n\r\n" + Offset10(two) + " 00007 n\r\n" + Offset10(one) +
             " 00000 x\r\n" + Offset10(two) + " 00000 f\r\ntrailer\n<</Size 5 /Root 1 0 R>>\n");
    file.AddStartXref(table);

    TLoadedFile loaded = LoadChain(file.Data());
    // The subsection starts at 1, so the four entries belong to objects 1 to 4. A free entry still
    // makes its number known, while the one of type x leaves no trace; both objects read as
    // "none".
    EXPECT_EQ(loaded.Repository->GetObjectNumbers(), (std::vector<int32_t>{1, 2, 4}));
    // The entry states generation 7 while the object was written with an ordinary header, so
    // resolving goes by the offset and doesn't insist on the generation.
    EXPECT_EQ(loaded.Resolve(2), "(two)");
    EXPECT_EQ(loaded.Resolve(3), "none");
    EXPECT_EQ(loaded.Resolve(4), "none");
}

// ---------------------------------------------------------------------------------------
// Cross-reference streams and object streams

TEST(DocumentStructureXrefStream, IndexSubsectionWithNarrowFields)
{
    TPDFTestFile file;
    int64_t ten = file.AddObject(10, "<</Type /Catalog>>");
    int64_t eleven = file.AddObject(11, "(eleven)");
    // With /W [1 2 1] an entry is 4 bytes: type, offset, generation. An object at offset 9 would
    // be 01 00 09 00. /Index [10 2] gives the two entries the numbers 10 and 11, and the
    // cross-reference stream itself, object 12, isn't listed and so isn't among the known numbers.
    std::string entries = Field(1, 1) + Field(static_cast<uint64_t>(ten), 2) + Field(0, 1) + Field(1, 1) +
                          Field(static_cast<uint64_t>(eleven), 2) + Field(0, 1);
    int64_t xref = file.AddStream(12, "<</Type /XRef /Size 12 /Index [10 2] /W [1 2 1] /Root 10 0 R>>", entries);
    file.AddStartXref(xref);

    TLoadedFile loaded = LoadChain(file.Data());
    ASSERT_TRUE(loaded.Trailer);
    EXPECT_EQ(loaded.TrailerValue("Root"), "10 0 R");
    EXPECT_EQ(loaded.Repository->GetObjectNumbers(), (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(loaded.Resolve(10), "<</Type /Catalog>>");
    EXPECT_EQ(loaded.Resolve(11), "(eleven)");
}

TEST(DocumentStructureXrefStream, FieldWidths)
{
    // A width of 0 means the field is left out. Without a type field the entry counts as type 1,
    // an object at an offset, and without the third field the objects still resolve. The width of
    // 8 is the most a 64-bit value can fill.
    const std::vector<std::vector<int>> widthSets = {{1, 2, 1}, {1, 4, 2}, {0, 2, 1}, {2, 3, 0}, {1, 8, 1}};
    for (const std::vector<int>& widths : widthSets) {
        SCOPED_TRACE(::testing::Message() << widths[0] << " " << widths[1] << " " << widths[2]);
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        int64_t two = file.AddObject(2, "(two)");
        // Entries are given as number, type and two more fields, which for type 1 are the offset
        // and the generation.
        file.AddXrefStream(3, {{1, 1, static_cast<uint64_t>(one), 0}, {2, 1, static_cast<uint64_t>(two), 0}},
                           "/Root 1 0 R", widths);

        TLoadedFile loaded = LoadChain(file.Data());
        ASSERT_TRUE(loaded.Trailer);
        EXPECT_EQ(loaded.Resolve(1), "<</Type /Catalog>>");
        EXPECT_EQ(loaded.Resolve(2), "(two)");
    }
}

TEST(DocumentStructureXrefStream, EntryKindsAndObjectStreams)
{
    TPDFTestFile file;
    int64_t one = file.AddObject(1, "<</Type /Catalog>>");
    // The header's offsets are wrong on purpose: objects are read one after the other from
    // First, and their place in the list is their index.
    const std::string header = "21 99 22 0 23 7\n";
    // First is 16, the length of the list of numbers with its line end. The data are compressed,
    // so both the list and the objects can be found only after decoding.
    int64_t twenty = file.AddFlateStream(20, "<</Type /ObjStm /N 3 /First " + std::to_string(header.size()) + ">>",
                                         header + "(a) [1 2] <</K /V>>");
    int64_t thirty = file.AddStream(30, "<</First 5>>", "31 0 (missing N)");
    int64_t forty = file.AddStream(40, "<</N 1 /First 5>>", "41 0 (no type needed)");
    // A type 2 entry gives the number of the containing stream and an index in it. Index 3 lies
    // past the N of 3 and is an index error, as is index 0 in stream 30, which has no N. Stream 40
    // has no Type and is read all the same. Type 0 is free and type 7 is ignored.
    file.AddXrefStream(50,
                       {
                           {1, 1, static_cast<uint64_t>(one), 0},
                           {20, 1, static_cast<uint64_t>(twenty), 0},
                           {21, 2, 20, 0},
                           {22, 2, 20, 1},
                           {23, 2, 20, 2},
                           {24, 2, 20, 3},
                           {25, 0, 0, 0},
                           {26, 7, 0, 0},
                           {30, 1, static_cast<uint64_t>(thirty), 0},
                           {31, 2, 30, 0},
                           {40, 1, static_cast<uint64_t>(forty), 0},
                           {41, 2, 40, 0},
                       },
                       "/Root 1 0 R");

    TLoadedFile loaded = LoadChain(file.Data());
    ASSERT_TRUE(loaded.Trailer);
    struct Case {
        int32_t Number;
        std::string Expected;
    };
    // Object 21 is asked for again at the end, after the failures, to show that an index error
    // leaves a container that was already read usable.
    const std::vector<Case> cases = {
        {21, "(a)"},
        {22, "[1 2]"},
        {23, "<</K /V>>"},
        {24, "index error"},
        {25, "none"},
        {26, "none"},
        {31, "index error"},
        {41, "(no type needed)"},
        {21, "(a)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Number);
        EXPECT_EQ(loaded.Resolve(c.Number), c.Expected);
    }
    const std::vector<int32_t> numbers = loaded.Repository->GetObjectNumbers();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 26), 0);
    // The object stream is the cache of its objects: the same object comes back each time.
    EXPECT_EQ(loaded.Repository->ResolveObject(22).Get(), loaded.Repository->ResolveObject(22).Get());
}

TEST(DocumentStructureXrefStream, TruncatedDataRaisesErrorMessage)
{
    // Three entries announced. Two whole entries are kept up to the end of the data; data
    // that lost a byte inside (and so reads every later entry misaligned) keeps none.
    struct Case {
        std::string Name;
        bool LoseAByte;
        std::vector<int32_t> Numbers;
    };
    // An entry is 4 bytes, so three need 12. Eight bytes are two whole entries and both are kept,
    // although the read still fails. Seven bytes don't divide into entries, and then not even the
    // first is kept.
    const std::vector<Case> cases = {
        {"two whole entries", false, {0, 1}},
        {"a byte lost inside the first entry", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        std::string entries = Field(0, 1) + Field(0, 2) + Field(0, 1) + Field(1, 1) +
                              Field(static_cast<uint64_t>(one), 2) + Field(0, 1);
        if (c.LoseAByte)
            entries.erase(1, 1);
        int64_t xref = file.AddStream(2, "<</Type /XRef /Size 3 /W [1 2 1] /Root 1 0 R>>", entries);
        file.AddStartXref(xref);

        // The repository has to outlive the exception, because the entries taken over before it
        // are checked afterwards.
        auto repository = OpenRepository(file.Data());
        // Written out instead of using EXPECT_THROW, as the message is checked too.
        try {
            repository->GetParser().ReadCrossReferenceChain();
            ADD_FAILURE() << "a truncated cross-reference stream was accepted";
        } catch (const EPDFException& error) {
            EXPECT_STREQ(error.what(), "Error Message");
        }
        EXPECT_EQ(repository->GetObjectNumbers(), c.Numbers);
    }
}

TEST(DocumentStructureXrefStream, ReadingCostsTheEntriesPresentNotTheNumbersDeclared)
{
    // A table of 100,000 entries, nearly all free, and a stream whose subsections lie at both
    // ends of the object numbers: what reading them holds follows the entries they list.
    struct Case {
        std::string Name;
        std::string Data;
        int32_t Number;
        std::string Expected;
        size_t MaxPeak;
    };
    std::vector<Case> cases;
    {
        // Built as plain text so that nearly all entries can be free ones. The catalog starts at
        // 9, right behind the header line, so the last entry reads "0000000009 00000 n".
        std::string data = "%PDF-1.4\n";
        const int64_t catalog = static_cast<int64_t>(data.size());
        data += "99999 0 obj\n<</Type /Catalog>>\nendobj\n";
        const int64_t table = static_cast<int64_t>(data.size());
        data += "xref\n0 100000\n";
        for (int32_t number = 0; number < 100000; ++number)
            data += number == 99999 ? Offset10(catalog) + " 00000 n\r\n" : "0000000000 65535 f\r\n";
        data += "trailer\n<</Size 100000 /Root 99999 0 R>>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
        // The limit is 40 bytes an entry, 4,000,000 in all, against the 20 bytes an entry takes in
        // the file.
        cases.push_back({"classic table of 100,000", data, 99999, "<</Type /Catalog>>", 100000 * 40});
    }
    {
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        int64_t far = file.AddObject(2147483640, "(far)");
        // Three entries of 1 + 4 + 2 = 7 bytes, 21 in all: 0 and 1 for the first subsection, the
        // far object for the second.
        std::string entries = Field(0, 1) + Field(0, 4) + Field(65535, 2) + Field(1, 1) + Field(static_cast<uint64_t>(one), 4) +
                              Field(0, 2) + Field(1, 1) + Field(static_cast<uint64_t>(far), 4) + Field(0, 2);
        int64_t xref = file.AddStream(3, "<</Type /XRef /Size 2147483641 /Index [0 2 2147483640 1] /W [1 4 2] /Root 1 0 R>>",
                                      entries);
        file.AddStartXref(xref);
        // Storage indexed by object number would need more than two thousand million places here.
        // The limit of 64 KB leaves room only for the entries themselves and the overhead of
        // reading.
        cases.push_back({"subsections 2^31 apart", file.Data(), 2147483640, "(far)", 64 * 1024});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto repository = OpenRepository(c.Data);
        TPDFDocumentParser& parser = repository->GetParser();
        size_t peak = 0;
        // Declared outside the measured block, so that the trailer lives on for the checks below.
        TPDFPtr<TPDFReaderDictionary> trailer;
        {
            // The block ends right after the chain, which keeps the resolving and describing of
            // the object out of the figure. The peak is taken while the measuring object still
            // exists.
            test::TPDFAllocationPeak measured;
            trailer = parser.ReadCrossReferenceChain();
            peak = measured.Get();
        }
        ASSERT_TRUE(trailer);
        EXPECT_EQ(Describe(repository->ResolveObject(c.Number).Get()), c.Expected);
        EXPECT_EQ(repository->GetMaxObjectNumber(), c.Number);
        // Where allocations can't be measured the limit is skipped, and the contents are checked
        // all the same.
        if (test::TPDFAllocationPeak::Available()) {
            EXPECT_LE(peak, c.MaxPeak);
        }
    }
}

TEST(DocumentStructureXrefStream, HybridFileReadsXRefStm)
{
    for (bool withXRefStm : {true, false}) {
        SCOPED_TRACE(withXRefStm ? "with XRefStm" : "without XRefStm");
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        int64_t two = file.AddObject(2, "(classic)");
        // Objects 21 and 22 exist only inside this stream, so they can be reached through type 2
        // entries alone, which a classic table has no way to state.
        int64_t twenty = file.AddObjectStream(20, {{21, "(a)"}, {22, "(b)"}});
        // The stream also lists object 2, elsewhere: only the classic table's free entries are
        // replaced.
        int64_t stream = file.AddXrefStream(30,
                                            {{2, 1, static_cast<uint64_t>(twenty), 0},
                                             {20, 1, static_cast<uint64_t>(twenty), 0},
                                             {21, 2, 20, 0},
                                             {22, 2, 20, 1}},
                                            "");
        // The table lists 21 and 22 as free. With /XRefStm the stream fills in these two, and
        // without it they stay free and read as "none". The stream's entry for object 2 leads to
        // object 20, so "(classic)" shows that the table's own entry was kept.
        int64_t table = file.Size();
        file.Raw("xref\n0 3\n0000000000 65535 f\r\n" + Offset10(one) + " 00000 n\r\n" + Offset10(two) +
                 " 00000 n\r\n20 3\n" + Offset10(twenty) +
                 " 00000 n\r\n0000000000 00001 f\r\n0000000000 00001 f\r\ntrailer\n<</Size 31 /Root 1 0 R" +
                 (withXRefStm ? " /XRefStm " + std::to_string(stream) : ""s) + ">>\n");
        file.AddStartXref(table);

        TLoadedFile loaded = LoadChain(file.Data());
        ASSERT_TRUE(loaded.Trailer);
        EXPECT_EQ(loaded.Resolve(2), "(classic)");
        EXPECT_EQ(loaded.Resolve(21), withXRefStm ? "(a)" : "none");
        EXPECT_EQ(loaded.Resolve(22), withXRefStm ? "(b)" : "none");
    }
}

// ---------------------------------------------------------------------------------------
// Objects and stream data

TEST(DocumentStructureObjects, ResolvedObjectsAreCached)
{
    struct Case {
        std::string Body;
        std::string Expected;
    };
    // A body that is itself a reference stays one: object 5 gives "7 0 R" and not "(seven)". The
    // null object must be remembered like any other value, and so is "null" on both reads.
    const std::vector<Case> cases = {
        {"(text)", "(text)"}, {"7 0 R", "7 0 R"}, {"[1 2]", "[1 2]"},
        {"null", "null"},     {"<</A 1>>", "<</A 1>>"}, {"42", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Body);
        TPDFTestFile file;
        file.AddObject(1, "<</Type /Catalog>>");
        file.AddObject(5, c.Body);
        file.AddObject(7, "(seven)");
        file.AddXrefTable("/Size 8 /Root 1 0 R");

        TLoadedFile loaded = LoadChain(file.Data());
        // Both results are held until the comparison, so equal pointers can't come from memory
        // that was freed and used again.
        TPDFBasePtr first = loaded.Repository->ResolveObject(5);
        TPDFBasePtr second = loaded.Repository->ResolveObject(5);
        EXPECT_EQ(Describe(first.Get()), c.Expected);
        EXPECT_EQ(Describe(second.Get()), c.Expected);
        EXPECT_EQ(first.Get(), second.Get());
    }
}

TEST(DocumentStructureObjects, StreamDataLength)
{
    // Holds the keyword followed by a space: only a trusted Length keeps the data whole.
    const std::string withKeyword = "xy\nendstream z";
    const std::string plain = "0123456789ABCDEFGHIJ";
    const std::string keywords = "(endobj) Tj\nendstream\n(endobj) Tj";
    struct Case {
        const char* Name;
        std::string Body;
        std::string Expected; // the data, or the failure
    };
    // Length is used when it is a positive integer, direct or by reference, and endstream follows
    // that many bytes. Otherwise the data are scanned: a Length of 10 on 20 bytes finds no keyword
    // behind it, and the scan returns all 20. A scan drops leading white space and one white-space
    // byte ahead of the keyword, so of CR LF the CR stays.
    const std::vector<Case> cases = {
        {"exact Length", "<</Length 14>>\nstream\n" + withKeyword + "\nendstream", withKeyword},
        {"indirect exact Length", "<</Length 5 0 R>>\nstream\n" + withKeyword + "\nendstream", withKeyword},
        {"no Length", "<<>>\nstream\n" + withKeyword + "\nendstream", "xy"},
        {"indirect Length of 0", "<</Length 4 0 R>>\nstream\n" + withKeyword + "\nendstream", "xy"},
        {"real Length", "<</Length 14.0>>\nstream\n" + withKeyword + "\nendstream", "xy"},
        {"Length refers to its own stream", "<</Length 3 0 R>>\nstream\n" + withKeyword + "\nendstream", "xy"},
        {"Length 10 too short", "<</Length 10>>\nstream\n" + plain + "\nendstream", plain},
        {"Length too long", "<</Length 40>>\nstream\n" + plain + "\nendstream", plain},
        {"negative Length", "<</Length -5>>\nstream\n" + plain + "\nendstream", plain},
        {"huge Length", "<</Length 2147483647>>\nstream\n" + plain + "\nendstream", plain},
        {"scan keeps CR of CR LF", "<<>>\nstream\r\nabc\r\nendstream", "abc\r"},
        {"CR alone after stream", "<<>>\nstream\rabc\nendstream", "abc"},
        {"spaces after stream", "<<>>\nstream   \nabc\nendstream", "abc"},
        {"scan drops leading white space", "<<>>\nstream\n  \n abc\nendstream", "abc"},
        {"no endstream", "<<>>\nstream\nabc", "abc\n"},
        {"stream keyword followed by text", "<<>>\nstream x\nabc\nendstream", "abort"},
        // Content that shows the keywords: a trusted Length reads past them, and without one
        // the data end at the first endstream however early an endobj stands.
        {"endobj inside the data", "<</Length " + std::to_string(keywords.size()) + ">>\nstream\n" + keywords + "\nendstream", keywords},
        {"endobj inside the data, Length short", "<</Length 9>>\nstream\n" + keywords + "\nendstream", "(endobj) Tj"},
        {"endobj inside the data, no Length", "<<>>\nstream\n" + keywords + "\nendstream", "(endobj) Tj"},
        // The dictionary as an object of its own; none when the reference names no dictionary.
        {"dictionary by reference", "6 0 R\nstream\n" + withKeyword + "\nendstream", withKeyword},
        {"reference to a number", "4 0 R\nstream\nabc\nendstream", "no stream"},
        {"reference to itself", "3 0 R\nstream\nabc\nendstream", "no stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFTestFile file;
        file.AddObject(1, "<</Type /Catalog>>");
        file.AddObject(3, c.Body);
        // Objects 4 to 6 are the targets of the references in the cases: a Length of 0, which is
        // also a dictionary that is none, the right Length of 14, and a dictionary holding it.
        file.AddObject(4, "0");
        file.AddObject(5, "14");
        file.AddObject(6, "<</Length 14>>");
        file.AddXrefTable("/Size 7 /Root 1 0 R");

        TLoadedFile loaded = LoadChain(file.Data());
        EXPECT_EQ(loaded.StreamData(3), c.Expected);
    }
}

TEST(DocumentStructureObjects, DataScanForInlineImages)
{
    struct Case {
        std::string Data;
        std::string Keyword;
        bool IgnoreContext;
        bool AllowBracket;
        std::optional<int64_t> Length;
        std::string Expected;
        std::string Rest;
    };
    // The keyword counts with white space ahead of it, or ">" where brackets are allowed, and one
    // white-space byte behind it is consumed. What follows matters as well: in "a\nEI\n\x01x\nEI
    // Q" the first EI is taken as data. If the keyword isn't found, everything is returned. With a
    // positive Length one leading white-space byte is skipped and that many bytes are read, so "
    // abcdef" with 3 gives "abc"; 0 and the invalid value fall back to the scan.
    const std::vector<Case> cases = {
        {"abc\nEI Q", "EI", false, false, {}, "abc", "Q"},
        {"ab EI Q", "EI", false, false, {}, "ab", "Q"},
        {"\nEI Q", "EI", false, false, {}, "", "Q"},
        {"aEI b\nEI Q", "EI", false, false, {}, "aEI b", "Q"},
        {"a\nEI\n\x01x\nEI Q", "EI", false, false, {}, "a\nEI\n\x01x", "Q"},
        {"a\nEI\n\nx\nEI Q", "EI", false, false, {}, "a\nEI\n\nx", "Q"},
        {"a\nEI\nQ", "EI", false, false, {}, "a", "Q"},
        {"a\nEI\n9 0 0 9 0 0 cm", "EI", false, false, {}, "a", "9 0 0 9 0 0 cm"},
        {"a\nEI\r\x01", "EI", false, false, {}, "a", "\x01"},
        {"a\nEI\n", "EI", false, false, {}, "a", ""},
        {"a\nEI", "EI", false, false, {}, "a", ""},
        {"a\nEIx\nEI Q", "EI", false, false, {}, "a\nEIx", "Q"},
        {"ab>EI Q", "EI", false, true, {}, "ab", "Q"},
        {"ab>EI Q", "EI", false, false, {}, "ab>EI Q", ""},
        {"no keyword", "EI", false, false, {}, "no keyword", ""},
        {"xy>endstream z", "endstream", true, false, {}, "xy", "z"},
        {"xy\rendstream\n", "endstream", true, false, {}, "xy", ""},
        {"xyendstreamz\nendstream ", "endstream", true, false, {}, "xyendstreamz", ""},
        {" abcdef", "EI", false, false, 3, "abc", "def"},
        {" ab", "EI", false, false, 5, "ab", ""},
        {"\n img\nEI Q", "EI", false, false, 0, "img", "Q"},
        {"\n img\nEI Q", "EI", false, false, PDFInvalidValue, "img", "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Data << " / " << c.Keyword << (c.AllowBracket ? " brackets" : "")
                                          << (c.Length ? " length " + std::to_string(*c.Length) : ""));
        // The scan needs nothing but the data, so the parser is made without a repository.
        TPDFStructureParser parser(nullptr);
        parser.SetData(c.Data, 0);
        std::string result = c.Length ? parser.DoReadData(*c.Length, c.Keyword)
                                      : parser.DoReadData(c.Keyword, c.IgnoreContext, c.AllowBracket);
        EXPECT_EQ(result, c.Expected);
        // The position is checked because the next read goes on from there: an inline image that
        // ends one byte off would spoil the operators behind it.
        EXPECT_EQ(c.Data.substr(static_cast<size_t>(parser.GetCurrentPosition())), c.Rest);
    }
}

// ---------------------------------------------------------------------------------------
// Rebuild

TEST(DocumentStructureRebuild, DamagedStartXrefFindsEveryObject)
{
    struct Case {
        const char* Name;
        std::string Data;
    };
    const std::string valid = SmallFile().Data();
    // Cuts the keyword, its number and what follows. The table and the trailer stay in the file,
    // and the rebuild takes the trailer from there.
    std::string noStartXref = valid.substr(0, valid.rfind("startxref"));
    const std::vector<Case> cases = {
        {"offset past the end", WithStartXref(valid, "999999")},
        {"offset is not a number", WithStartXref(valid, "xyz")},
        {"offset of an object", WithStartXref(valid, "9")},
        {"offset zero", WithStartXref(valid, "0")},
        {"no startxref at all", noStartXref},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoadedFile loaded = LoadRebuilt(c.Data);
        // Depending on the damage the chain gives nothing or throws. The test asks only that it
        // doesn't yield a trailer, since otherwise the rebuild would have nothing to prove.
        EXPECT_NE(loaded.Chain, "trailer");
        ASSERT_TRUE(loaded.Trailer);
        EXPECT_EQ(loaded.TrailerValue("Root"), "1 0 R");
        // The numbers come from the objects found in the scan. The free entry 0 of the table isn't
        // among them.
        EXPECT_EQ(loaded.Repository->GetObjectNumbers(), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(loaded.Resolve(1), "<</Pages 2 0 R /Type /Catalog>>");
        EXPECT_EQ(loaded.Resolve(2), "<</Count 0 /Kids [] /Type /Pages>>");
        EXPECT_EQ(loaded.StreamData(3), "0 0 m 10 10 l S");
    }
}

TEST(DocumentStructureRebuild, IncrementalUpdateGivesNewestDefinitionAndTrailer)
{
    struct Case {
        const char* Name;
        std::string BeforeUpdate;
    };
    const std::vector<Case> cases = {
        // The usual layout: the update's first object follows the previous %%EOF line.
        {"update right after %%EOF", ""},
        {"update after other bytes", "junk\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFTestFile file;
        file.AddObject(1, "<</Type /Catalog>>");
        file.AddObject(5, "(old)");
        // The Section key has no meaning in the format. It marks each trailer, so that the result
        // shows which one was picked.
        int64_t first = file.AddXrefTable("/Size 6 /Root 1 0 R /Section 1");
        file.Raw(c.BeforeUpdate);
        file.AddObject(5, "(new)");
        file.AddObject(6, "(added)");
        file.AddXrefTable("/Size 7 /Root 1 0 R /Section 2", first);
        // A later trailer that names no catalog is passed over.
        file.Raw("trailer\n<</Size 9 /Section 3>>\n");
        // Damages the startxref of the update, the last in the file, while the first section's one
        // stays intact and must not be used instead.
        std::string data = WithStartXref(file.Data(), "12345678");

        TLoadedFile loaded = LoadRebuilt(data);
        EXPECT_NE(loaded.Chain, "trailer");
        ASSERT_TRUE(loaded.Trailer);
        // Of the trailers with a Root the last one wins: Section 2 over Section 1, while Section 3
        // stands later but has no Root.
        EXPECT_EQ(loaded.TrailerValue("Section"), "2");
        EXPECT_EQ(loaded.Resolve(5), "(new)");
        EXPECT_EQ(loaded.Resolve(6), "(added)");
        EXPECT_EQ(loaded.Resolve(1), "<</Type /Catalog>>");
    }
}

TEST(DocumentStructureRebuild, CrossReferenceStreamOnlyFile)
{
    TPDFTestFile file;
    int64_t one = file.AddObject(1, "<</Type /Catalog>>");
    int64_t twenty = file.AddObjectStream(20, {{21, "(a)"}, {22, "(in stream)"}, {23, "[3]"}});
    // Defined directly as well: a definition in the file wins over the object stream.
    file.AddObject(22, "(direct)");
    file.AddXrefStream(30,
                       {{1, 1, static_cast<uint64_t>(one), 0},
                        {20, 1, static_cast<uint64_t>(twenty), 0},
                        {21, 2, 20, 0},
                        {22, 2, 20, 1},
                        {23, 2, 20, 2}},
                       "/Root 1 0 R");
    std::string data = WithStartXref(file.Data(), "xyz");

    TLoadedFile loaded = LoadRebuilt(data);
    EXPECT_EQ(loaded.Chain, "none");
    ASSERT_TRUE(loaded.Trailer);
    // There is no trailer keyword in this file, so the dictionary of the cross-reference stream
    // serves as the trailer. Its Type shows where it came from.
    EXPECT_EQ(loaded.TrailerValue("Type"), "/XRef");
    EXPECT_EQ(loaded.TrailerValue("Root"), "1 0 R");
    EXPECT_EQ(loaded.Resolve(1), "<</Type /Catalog>>");
    // Objects 21 and 23 have no definition of their own in the file, so the rebuild has to look
    // into object stream 20 to learn their numbers.
    EXPECT_EQ(loaded.Resolve(21), "(a)");
    EXPECT_EQ(loaded.Resolve(22), "(direct)");
    EXPECT_EQ(loaded.Resolve(23), "[3]");
}

TEST(DocumentStructureRebuild, ObjectBoundaries)
{
    TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog>>");
    // No endobj: the next object starts before any endobj, so this one ends at its endstream.
    file.Raw("3 0 obj\n<</Length 3>>\nstream\nabc\nendstream\n");
    file.AddObject(4, "(four)");
    // Two numbers not followed by "obj" define nothing, even though an "obj" comes later.
    file.Raw("5 0 R\n");
    file.AddObject(6, "(six)");
    file.Raw("trailer\n<</Size 7 /Root 1 0 R>>\n");

    TLoadedFile loaded = LoadRebuilt(file.Data());
    ASSERT_TRUE(loaded.Trailer);
    // Number 5 is absent, as "5 0 R" is no definition, and object 6 right behind it is still
    // found. Object 3 keeps its 3 bytes of data although the scan met no endobj for it.
    EXPECT_EQ(loaded.Repository->GetObjectNumbers(), (std::vector<int32_t>{1, 3, 4, 6}));
    EXPECT_EQ(loaded.StreamData(3), "abc");
    EXPECT_EQ(loaded.Resolve(4), "(four)");
    EXPECT_EQ(loaded.Resolve(6), "(six)");
}

TEST(DocumentStructureRebuild, StructureCheckReport)
{
    TPDFTestFile flate;
    flate.AddObject(1, Catalog);
    flate.AddObject(2, Pages);
    // The content is 18 bytes before compression. The report counts decoded bytes, so 18 is
    // expected whatever the compressed size is.
    flate.AddFlateStream(3, "<<>>", "q 1 0 0 1 0 0 cm Q");
    flate.AddXrefTable("/Size 4 /Root 1 0 R");

    TPDFTestFile brokenObject;
    brokenObject.AddObject(1, Catalog);
    brokenObject.AddObject(2, Pages);
    brokenObject.AddStream(3, "<<>>", "content");
    brokenObject.AddObject(4, "(four)");
    brokenObject.AddXrefTable("/Size 5 /Root 1 0 R");

    TPDFTestFile noCrossReference;
    noCrossReference.AddObject(1, Catalog);
    noCrossReference.AddObject(2, Pages);
    noCrossReference.AddStream(3, "<<>>", "content");

    struct Case {
        const char* Name;
        std::string Data;
        bool Rebuilt;
        bool HasTrailer;
        int Objects;
        int Streams;
        int FailedObjects;
        uint64_t DecodedBytes;
    };
    // Rebuilt is also true for a file whose chain reads well but whose Root names an object that
    // isn't there. One broken definition doesn't lead to a rebuild: object 4 is counted as failed
    // and the other three as objects. "4 0 xbj" is as long as the text it replaces, so the table's
    // offsets still hold. Without any cross-reference data the objects are found, but there is no
    // trailer.
    const std::vector<Case> cases = {
        {"valid", flate.Data(), false, true, 3, 1, 0, 18},
        {"damaged startxref", WithStartXref(flate.Data(), "77"), true, true, 3, 1, 0, 18},
        {"catalog missing", SmallFile("/Size 4 /Root 9 0 R").Data(), true, true, 3, 1, 0, 15},
        {"entry leads to a broken definition", ReplaceFirst(brokenObject.Data(), "4 0 obj", "4 0 xbj"), false, true, 3,
         1, 1, 7},
        {"no cross-reference data", noCrossReference.Data(), true, false, 3, 1, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFStructureReport report = PDFCheckStructure(c.Data);
        EXPECT_EQ(report.Version, v1_4);
        EXPECT_TRUE(report.HasHeader);
        EXPECT_EQ(report.Rebuilt, c.Rebuilt);
        EXPECT_EQ(report.HasTrailer, c.HasTrailer);
        EXPECT_EQ(report.Objects, c.Objects);
        EXPECT_EQ(report.Streams, c.Streams);
        EXPECT_EQ(report.FailedObjects, c.FailedObjects);
        EXPECT_EQ(report.DecodedBytes, c.DecodedBytes);
    }
}

// ---------------------------------------------------------------------------------------
// Hostile input

// A catalog and a cross-reference stream with the given keys and entry data.
std::string XrefStreamFile(std::string_view keys, const std::string& entries)
{
    // The keys decide Size, Index and W, while object 1 is the same in each file. Its offset can
    // therefore be worked out beforehand and put into the entry data.
    TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog>>");
    int64_t xref = file.AddStream(9, "<</Type /XRef /Root 1 0 R " + std::string(keys) + ">>", entries);
    file.AddStartXref(xref);
    return file.Data();
}

TEST(DocumentStructureHostile, DamagedInputNeitherCrashesNorHangs)
{
    TPDFTestFile probe;
    // The probe file is never read. It begins like the files of XrefStreamFile, so its object 1
    // stands at the same offset as theirs.
    const uint64_t catalogOffset = static_cast<uint64_t>(probe.AddObject(1, "<</Type /Catalog>>"));
    const std::string freeEntry = Field(0, 1) + Field(0, 2) + Field(0, 1);
    const std::string catalogEntry = Field(1, 1) + Field(catalogOffset, 2) + Field(0, 1);
    const std::string catalog = "<</Type /Catalog>>";

    auto classicFile = [](const std::string& body) {
        TPDFTestFile file;
        file.AddObject(1, "<</Type /Catalog>>");
        file.AddObject(2, body);
        file.AddXrefTable("/Size 3 /Root 1 0 R");
        return file.Data();
    };
    std::string lengthChain;
    {
        // Each stream's Length is the next stream, far deeper than resolution may go.
        TPDFTestFile file;
        file.AddObject(1, "<</Type /Catalog>>");
        // Objects 2 to 999 each take their Length from the next one, and object 1000 ends the
        // chain with 2, the true length of "xy". Resolving object 2 must give a stream without
        // following the chain to its end.
        for (int32_t number = 2; number < 1000; ++number)
            file.AddObject(number, "<</Length " + std::to_string(number + 1) + " 0 R>>\nstream\nxy\nendstream");
        file.AddObject(1000, "2");
        file.AddXrefTable("/Size 1001 /Root 1 0 R");
        lengthChain = file.Data();
    }
    std::string selfContained;
    {
        // Object 20 is listed as an element of itself.
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        // To read object 20 or 21, stream 20 is needed first, and that is again object 20.
        // Resolving has to notice the circle and give "none" instead of calling itself without
        // end.
        file.AddXrefStream(9, {{1, 1, static_cast<uint64_t>(one), 0}, {20, 2, 20, 0}, {21, 2, 20, 1}}, "/Root 1 0 R");
        selfContained = file.Data();
    }
    std::string hugeCount;
    {
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        // N claims 2,000,000,000 objects while the data hold one. Index 1 must end in an index
        // error, and the claimed count must not decide how much is reserved or read.
        int64_t twenty = file.AddStream(20, "<</N 2000000000 /First 5>>", "21 0 (a)");
        file.AddXrefStream(9,
                           {{1, 1, static_cast<uint64_t>(one), 0},
                            {20, 1, static_cast<uint64_t>(twenty), 0},
                            {21, 2, 20, 0},
                            {22, 2, 20, 1}},
                           "/Root 1 0 R");
        hugeCount = file.Data();
    }
    std::string hugeSubsection;
    {
        TPDFTestFile file;
        int64_t one = file.AddObject(1, "<</Type /Catalog>>");
        int64_t table = file.Size();
        // Two entries are followed by the word trailer where a third is announced, so the read
        // aborts there. The entry of object 1 was taken over before that, which is why the catalog
        // still resolves.
        file.Raw("xref\n0 2147483647\n0000000000 65535 f\r\n" + Offset10(one) +
                 " 00000 n\r\ntrailer\n<</Size 2 /Root 1 0 R>>\n");
        file.AddStartXref(table);
        hugeSubsection = file.Data();
    }

    struct Case {
        const char* Name;
        std::string Data;
        // Any of the listed outcomes is accepted, as some damage may end in more than one harmless
        // way.
        std::vector<std::string> Chain;
        int32_t Number;
        // Resolving is tried even when the chain failed, and the entries read up to the failure
        // decide whether the object is found.
        std::vector<std::string> Resolved;
    };
    // A Size or Index count beyond the data gives the error message but keeps the two entries
    // present. Entries of width 0 use no data, so the data can't end the loop over 2,000,000,000
    // of them; they are refused as a whole. With /Index [-2 2 1 1] the entries for -2 and -1 are
    // read and dropped, so the third one lands on object 1. A range from 2147483647 would run past
    // the largest number.
    const std::vector<Case> cases = {
        {"arrays nested 10000 deep", classicFile(std::string(10000, '[') + std::string(10000, ']')), {"trailer"}, 2,
         {CutNesting("[", "]", "[]")}},
        {"dictionaries nested 10000 deep",
         [&] {
             // Builds 10000 dictionaries, each the value of A in the one around it. The expected
             // text stops at the nesting limit, with an empty dictionary innermost.
             std::string body;
             for (int i = 0; i < 10000; ++i)
                 body += "<</A ";
             for (int i = 0; i < 10000; ++i)
                 body += ">>";
             return classicFile(body);
         }(),
         {"trailer"},
         2,
         {CutNesting("<</A ", ">>", "<<>>")}},
        {"huge Size", XrefStreamFile("/Size 2147483647 /W [1 2 1]", freeEntry + catalogEntry),
         {"error: Error Message"}, 1, {catalog}},
        {"huge Index count", XrefStreamFile("/Index [0 2147483647] /W [1 2 1]", freeEntry + catalogEntry),
         {"error: Error Message"}, 1, {catalog}},
        {"widths 0 0 0", XrefStreamFile("/Index [0 2000000000] /W [0 0 0]", ""), {"trailer"}, 1, {"none"}},
        {"negative width", XrefStreamFile("/Size 2 /W [-1 2 1]", freeEntry + catalogEntry), {"abort"}, 1, {"none"}},
        {"width beyond 64 bits", XrefStreamFile("/Size 2 /W [1 40 1]", freeEntry + catalogEntry), {"abort"}, 1,
         {"none"}},
        {"two widths", XrefStreamFile("/Size 2 /W [1 2]", freeEntry + catalogEntry), {"trailer"}, 1, {"none"}},
        {"Index with an odd count", XrefStreamFile("/Index [0 1 1] /W [1 2 1]", freeEntry + catalogEntry),
         {"trailer"}, 1, {"none"}},
        {"negative first number", XrefStreamFile("/Index [-2 2 1 1] /W [1 2 1]", freeEntry + freeEntry + catalogEntry),
         {"trailer"}, 1, {catalog}},
        {"numbers past the largest", XrefStreamFile("/Index [2147483647 2] /W [1 2 1]", catalogEntry + catalogEntry),
         {"trailer"}, 1, {"none"}},
        {"startxref number too large", WithStartXref(SmallFile().Data(), "99999999999999999999999"),
         {"none", "abort"}, 1, {"none"}},
        {"classic subsection count too large", hugeSubsection, {"abort"}, 1, {catalog}},
        {"Length chain 1000 deep", lengthChain, {"trailer"}, 2, {"stream<</Length 3 0 R>>"}},
        {"object stream listed inside itself", selfContained, {"trailer"}, 21, {"none"}},
        {"object stream with a huge N", hugeCount, {"trailer"}, 22, {"index error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // No rebuild follows here, so what resolves comes from the chain alone, including what a
        // failed read left behind.
        auto repository = OpenRepository(c.Data);
        TPDFDocumentParser& parser = repository->GetParser();
        std::string chain = Outcome([&] { return parser.ReadCrossReferenceChain() ? "trailer"s : "none"s; });
        EXPECT_TRUE(IsOneOf(chain, c.Chain)) << chain;
        std::string resolved = Outcome([&] { return Describe(repository->ResolveObject(c.Number).Get()); });
        EXPECT_TRUE(IsOneOf(resolved, c.Resolved)) << resolved;
    }
}

TEST(DocumentStructureHostile, RebuildOfDeeplyNestedObjectTerminates)
{
    // There is no table and no startxref, so the scan has to get past the nested arrays on its
    // own. It must neither exhaust the stack nor lose object 2, which then reads as cut at the
    // nesting limit.
    TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog>>");
    file.AddObject(2, std::string(10000, '[') + std::string(10000, ']'));
    file.Raw("trailer\n<</Root 1 0 R>>\n");

    TLoadedFile loaded = LoadRebuilt(file.Data());
    ASSERT_TRUE(loaded.Trailer);
    EXPECT_EQ(loaded.Repository->GetObjectNumbers(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(loaded.Resolve(2), CutNesting("[", "]", "[]"));
}

} // namespace
} // namespace quillan
