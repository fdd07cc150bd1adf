/*
 * Builds small PDF files in memory, loads them through TPDFDocument and checks what the document
 * reports afterwards. TwoPageBody supplies the objects, and a test then appends cross-reference
 * data, sound or damaged, before it takes the bytes. Loading is expected to end in one of three
 * ways: pages and information that can be read, an exception that leaves the document empty, or a
 * quiet stop when the password prompt is cancelled. TObserver counts the notifications sent along
 * the way, and the encrypted input is made at run time by qpdf.
 */
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFQpdf.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <system_error>

namespace quillan {
namespace {

using test::TPDFTestFile;

// Catalog 1, pages 2, page 3 (with its content 4), Info 5; the table and trailer are left to
// the caller so that each test can damage them its own way.
TPDFTestFile TwoPageBody(std::string_view info = "<</Title (Report) /Author <FEFF00C9> /CreationDate (D:20200102030405+01'00')>>")
{
    TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    // The media box stands on the node only, so page 3 can report 612 x 792 only by inheriting it.
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R 6 0 R] /Count 2 /MediaBox [0 0 612 792]>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /Contents 4 0 R>>");
    file.AddFlateStream(4, "<<>>", "0 0 m 100 100 l S");
    file.AddObject(5, info);
    // The second page. Its 200 x 300 crop box turned by 90 degrees is reported as 300 x 200, a
    // size that tests use as proof that this very object was found.
    file.AddObject(6, "<</Type /Page /Parent 2 0 R /Rotate 90 /CropBox [0 0 200 300]>>");
    return file;
}

std::string ValidFile()
{
    TPDFTestFile file = TwoPageBody();
    // Size is one more than the highest object number, which is 6.
    file.AddXrefTable("/Size 7 /Root 1 0 R /Info 5 0 R /ID [<0123> <4567>]");
    return file.Data();
}

// A table numbered from 1 while its first line is the free entry of object 0: every entry
// points at the definition of the object before it.
std::string TableNumberedFromOne()
{
    TPDFTestFile file = TwoPageBody();
    std::string table = "xref\n1 7\n0000000000 65535 f\r\n";
    // An entry takes 10 + 1 + 5 + 1 + 1 + 2 = 20 characters, so the buffer has room for it and the
    // terminator.
    char line[32];
    // The free entry has already used up number 1, so the offset of object 1 is read as entry 2,
    // that of object 2 as entry 3, and that of object 6 as entry 7.
    for (int number = 1; number <= 6; ++number) {
        std::snprintf(line, sizeof line, "%010lld 00000 n\r\n", static_cast<long long>(file.Offset(number)));
        table += line;
    }
    // Taken before the table is appended, because startxref must give the position where the table
    // begins. Only the numbering is wrong in this file, not startxref.
    int64_t offset = file.Size();
    file.Raw(table + "trailer\n<</Size 7 /Root 1 0 R /Info 5 0 R>>\n");
    file.AddStartXref(offset);
    return file.Data();
}

// Counts what a document tells its listeners and events.
struct TObserver : IPDFDocumentListener {
    int Changes = 0;
    int Loaded = 0;
    int Unloaded = 0;
    void DocumentChanged(TPDFDocument&) override { ++Changes; }
    void Attach(TPDFDocument& document)
    {
        // DocumentChanged arrives through the listener list, while the loaded and unloaded counts
        // come from two callbacks set directly on the document.
        document.AddListener(this);
        document.FOnLoaded = [this](const TPDFLoadInfo&) { ++Loaded; };
        document.FOnUnloaded = [this] { ++Unloaded; };
    }
};

TEST(Document, LoadsPagesInformationAndPermissions)
{
    TPDFDocument document;
    TObserver observer;
    observer.Attach(document);
    const std::string data = ValidFile();
    // The bytes come from the string; the second argument is the name that GetFileName gives back.
    document.Load(data, "report.pdf");

    ASSERT_TRUE(document.GetIsLoaded());
    EXPECT_EQ(observer.Loaded, 1);
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.GetFileName(), "report.pdf");
    EXPECT_EQ(document.GetFileSize(), static_cast<int64_t>(data.size()));
    EXPECT_FALSE(document.GetIsEncrypted());
    EXPECT_TRUE(document.GetAllowPrinting());
    EXPECT_TRUE(document.GetAllowContentExtraction());

    const TPDFDocumentInformation& info = document.GetInformation();
    EXPECT_EQ(info.FVersion, v1_4);
    EXPECT_EQ(info.FTitle, "Report");
    // FEFF marks the string as big-endian UTF-16, and 00C9 is the letter É, which comes out as the
    // two UTF-8 bytes C3 89.
    EXPECT_EQ(info.FAuthor, "\xC3\x89");
    // The +01'00' offset in the file does not shift the result: 03:04:05 is the clock time as
    // written.
    EXPECT_EQ(TPDFUtils::DateToISO8601(info.FCreationDate), "2020-01-02T03:04:05");
    // The Info dictionary has no modification date, and a missing date reads as PDFInvalidDate.
    EXPECT_EQ(info.FModificationDate, PDFInvalidDate);
    EXPECT_EQ(info.FFileSize, static_cast<int64_t>(data.size()));

    TPDFPageInfo first = document.GetPageInfo(0);
    EXPECT_EQ(first.Size, (TSizeF{612, 792}));
    EXPECT_EQ(first.UserUnit, 1);
    EXPECT_EQ(document.GetPageInfo(1).Size, (TSizeF{300, 200}));
    EXPECT_THROW(document.GetPageInfo(2), EPDFIndexError);
}

TEST(Document, DamagedCrossReferencesLoadThroughTheRebuild)
{
    struct TCase {
        const char* Name;
        std::string Data;
    };
    std::vector<TCase> cases;
    {
        std::string data = ValidFile();
        size_t at = data.rfind("startxref\n");
        // Skips the 10 characters of "startxref\n" and swaps the digits up to the next line break
        // for 12. That offset lies ahead of the objects' end, where no table starts.
        data.replace(at + 10, data.find('\n', at + 10) - (at + 10), "12");
        cases.push_back({"wrong startxref", data});
    }
    {
        // With no table and no startxref, the trailer still names the catalog, but the object
        // positions can come only from the file body.
        TPDFTestFile file = TwoPageBody();
        file.Raw("trailer\n<</Size 7 /Root 1 0 R /Info 5 0 R>>\n%%EOF\n");
        cases.push_back({"no cross-reference table", file.Data()});
    }
    cases.push_back({"table numbered from 1", TableNumberedFromOne()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFDocument document;
        ASSERT_NO_THROW(document.Load(c.Data));
        EXPECT_TRUE(document.GetIsLoaded());
        EXPECT_EQ(document.GetPageCount(), 2);
        // The size comes from object 6 itself, so it also shows that the last object was matched
        // with its right number.
        EXPECT_EQ(document.GetPageInfo(1).Size, (TSizeF{300, 200}));
    }
}

TEST(Document, EntriesPointingAtAnotherDefinitionAreRepaired)
{
    // Drives the parser by hand, without a TPDFDocument, so that the repair is seen on single
    // object lookups. The chain is accepted despite its shifted numbers; the mismatch matters only
    // once an object is fetched.
    auto repository = MakePDF<TPDFDocumentRepository>(TableNumberedFromOne());
    TPDFDocumentParser& parser = repository->GetParser();
    parser.ReadVersion();
    parser.SaveStartPosition();
    ASSERT_NE(parser.ReadCrossReferenceChain(), nullptr);
    // Entry 3 points at object 2's definition; the object asked for is still object 3.
    TPDFPtr<TPDFDictionary> page = repository->GetDictionary(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetString("Type"), "Page");
    // Entry 2 leads to the catalog's definition, so an unrepaired lookup would give "Catalog"
    // here.
    EXPECT_EQ(repository->GetDictionary(2)->GetString("Type"), "Pages");
}

TEST(Document, UnreadableFilesRaiseTheFormatErrorAndLeaveItEmpty)
{
    TPDFTestFile noCatalog;
    // The cross-references of this file are sound; what makes it unreadable is the missing Pages
    // entry.
    noCatalog.AddObject(1, "<</Type /Catalog>>");
    noCatalog.AddXrefTable("/Size 2 /Root 1 0 R");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"plain text", "This is not a PDF file, only some words.\n"},
        {"empty", ""},
        {"catalog without pages", noCatalog.Data()},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        TPDFDocument document;
        // A good document is loaded first, so the empty state checked below proves that a failed
        // load also discards what was there before.
        document.Load(ValidFile());
        try {
            document.Load(data);
            ADD_FAILURE() << "loaded";
        } catch (const EPDFException& error) {
            EXPECT_STREQ(error.what(), "The document format is not recognized as valid PDF.");
        }
        EXPECT_FALSE(document.GetIsLoaded());
        EXPECT_EQ(document.GetPageCount(), 0);
        EXPECT_EQ(document.GetFileSize(), 0);
    }
}

TEST(Document, MissingFileRaisesTheSystemError)
{
    TPDFDocument document;
    try {
        document.LoadFromFile("/nonexistent/folder/file.pdf");
        ADD_FAILURE() << "loaded";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    // The root folder exists but is no regular file. The error code is left open, and only the
    // exception type is checked.
    EXPECT_THROW(document.LoadFromFile("/"), std::system_error);
}

TEST(Document, LoadingAgainClearsFirstAndTellsListeners)
{
    TPDFDocument document;
    TObserver observer;
    observer.Attach(document);
    document.Load(ValidFile());
    // The number of change notices for one load is not fixed, so the second load is compared with
    // this count and not with a constant.
    int changesAfterFirst = observer.Changes;
    EXPECT_GE(changesAfterFirst, 1);
    document.Load(ValidFile());
    EXPECT_GT(observer.Changes, changesAfterFirst);
    // Two loads give two unload events although only one loaded document was replaced, so the
    // count is not the number of documents given up.
    EXPECT_EQ(observer.Unloaded, 2);
    EXPECT_EQ(observer.Loaded, 2);
    document.RemoveListener(&observer);
    int changes = observer.Changes;
    document.Clear();
    EXPECT_EQ(observer.Changes, changes);
    EXPECT_FALSE(document.GetIsLoaded());
}

TEST(Document, InformationOfWrongKindsReadsAsAbsent)
{
    // A number as title, an array as author and a name as date: values of the wrong kind must not
    // fail the load.
    TPDFTestFile file = TwoPageBody("<</Title 5 /Author [1] /CreationDate /Name>>");
    file.AddXrefTable("/Size 7 /Root 1 0 R /Info 5 0 R");
    TPDFDocument document;
    document.Load(file.Data());
    ASSERT_TRUE(document.GetIsLoaded());
    EXPECT_EQ(document.GetInformation().FTitle, "");
    EXPECT_EQ(document.GetInformation().FAuthor, "");
    EXPECT_EQ(document.GetInformation().FCreationDate, PDFInvalidDate);

    // Object 5 with its title is still in this file, but the trailer no longer names it, so
    // nothing of it may show up.
    TPDFTestFile withoutInfo = TwoPageBody();
    withoutInfo.AddXrefTable("/Size 7 /Root 1 0 R");
    document.Load(withoutInfo.Data());
    EXPECT_EQ(document.GetInformation().FTitle, "");
    EXPECT_EQ(document.GetInformation().FCreationDate, PDFInvalidDate);
}

TEST(DocumentEncryption, PasswordsCancelAndClearMetadata)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    TPDFTestFile plain = TwoPageBody();
    // A second catalog that adds a metadata stream. The trailer below names 7 as the root, so
    // catalog 1 goes unused.
    plain.AddObject(7, "<</Type /Catalog /Pages 2 0 R /Metadata 8 0 R>>");
    plain.AddStream(8, "<</Type /Metadata /Subtype /XML>>", "<x:xmpmeta/>");
    plain.AddXrefTable("/Size 9 /Root 7 0 R /Info 5 0 R");
    // The metadata stream stays in clear while the rest is encrypted, and printing is denied to
    // whoever opens the file with the user password. The owner password is not bound by that.
    const std::string encrypted = test::RunQpdf(
        plain.Data(), {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=y", "--cleartext-metadata",
                       "--print=none", "--"});
    ASSERT_FALSE(encrypted.empty());

    struct TCase {
        const char* Name;
        std::vector<std::string> Answers;
        bool Loaded;
        // Kept apart from Loaded because a cancelled prompt neither loads the document nor raises.
        bool Raises;
        bool Printing;
    };
    const std::vector<TCase> cases = {
        {"cancel", {}, false, false, false},
        {"three wrong answers", {"a", "b", "c"}, false, true, false},
        {"user password after a wrong one", {"wrong", "user"}, true, false, false},
        {"owner password", {"owner"}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFDocument document;
        size_t asked = 0;
        document.FOnGetPassword = [&](TPDFDocument&, std::string& password) {
            // Returning false cancels the load. With three wrong answers a fourth question would
            // end here without an exception, so the expected exception shows that the third
            // failure is the last.
            if (asked >= c.Answers.size())
                return false;
            password = c.Answers[asked++];
            return true;
        };
        if (c.Raises) {
            EXPECT_THROW(document.Load(encrypted), EPDFEncryptionException);
        } else {
            EXPECT_NO_THROW(document.Load(encrypted));
        }
        EXPECT_EQ(document.GetIsLoaded(), c.Loaded);
        if (!c.Loaded)
            continue;
        EXPECT_TRUE(document.GetIsEncrypted());
        EXPECT_EQ(document.GetAllowPrinting(), c.Printing);
        EXPECT_EQ(document.GetInformation().FTitle, "Report");
        // The trailing space is not in the source stream; it is added after each stream when the
        // page joins its contents.
        EXPECT_EQ(document.GetPages()->GetPage(0)->GetData()->GetContents()->GetData(), "0 0 m 100 100 l S ");
        TPDFStream* metadata = document.GetCatalog()->GetDictionary()->GetStream("Metadata");
        ASSERT_NE(metadata, nullptr);
        // This stream was stored in clear, so running it through decryption would garble it. Equal
        // text shows that it was left alone.
        EXPECT_EQ(metadata->GetUncompressedData(), "<x:xmpmeta/>");
    }
}

} // namespace
} // namespace quillan
