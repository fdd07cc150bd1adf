/*
 * Saves a filled-in PDF form in several ways and reads the result back, using the project's own
 * reader and, where it is installed, qpdf as an independent judge. FillName carries bytes through
 * load, field change and write; ValueOf then reads the fields of the reopened document. An intact
 * original must come back as an untouched prefix with an update appended, while one that had to be
 * rebuilt on load comes back as a new file. Two further tests cover the layers below and above:
 * the text of single objects, and replacing a file on disk.
 */
#include "pdf/base/PDFSyntaxWriter.h"
#include "pdf/base/PDFStructureParser.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/forms/PDFFormField.h"
#include "pdf/forms/PDFFormFiller.h"
#include "pdf/writer/PDFDocumentChanges.h"
#include "pdf/writer/PDFDocumentWriter.h"
#include "pdf/writer/PDFFileSaver.h"
#include "pdf/writer/PDFObjectWriter.h"
#include "support/PDFCorpus.h"
#include "support/PDFFormTestFile.h"
#include "support/PDFQpdf.h"
#include "support/PDFScratchFolder.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace quillan {
namespace {

namespace fs = std::filesystem;

// The first field of that name that has a value wins, so an empty result means either no such
// field or only fields without values. The form has two fields called "name"; when the first is
// filled, the second is not looked at here.
std::string ValueOf(TPDFDocument& document, const std::string& name)
{
    for (const TPDFFormField& field : PDFReadFormFields(document))
        if (field.FullName == name && !field.Values.empty())
            return field.Values[0];
    return {};
}

// Opens the bytes, sets the text field "name" and gives the saved file.
std::string FillName(const std::string& original, const std::string& password = {}, bool* rebuilt = nullptr)
{
    TPDFDocument document;
    // Set before Load, which is when the password is needed. The answer is true only for a
    // non-empty password, so plain files and encrypted ones can share this helper.
    document.FOnGetPassword = [&](TPDFDocument&, std::string& answer) {
        answer = password;
        return !password.empty();
    };
    document.Load(original);
    EXPECT_TRUE(document.GetIsLoaded());
    if (rebuilt)
        *rebuilt = document.GetIsRebuilt();
    // The filler records its edits in changes, and the writer then combines those with the loaded
    // document. All three work on the same document, so SetValue has to come before Write for the
    // value to reach the saved bytes.
    TPDFDocumentChanges changes(*document.GetRepository());
    TPDFFormFiller filler(document, changes);
    filler.SetValue("name", {"Ada"});
    return TPDFDocumentWriter(document, changes).Write();
}

int64_t StartXref(const std::string& file)
{
    // An updated file holds one startxref per section, and the last one counts, hence rfind. The
    // keyword has 9 letters, so at + 9 is the line end after it; stoll skips that and stops after
    // the digits. A file without the keyword gives -1.
    const size_t at = file.rfind("startxref");
    return at == std::string::npos ? -1 : std::stoll(file.substr(at + 9));
}

void ExpectQpdfAccepts(const std::string& file, const std::vector<std::string>& options = {})
{
    // Without qpdf this checks nothing and the caller goes on with its own expectations. With it,
    // both the exit status and the text are examined, so a file that qpdf reads with warnings
    // fails as well.
    if (!test::QpdfPath())
        return;
    std::vector<std::string> arguments = options;
    arguments.push_back("--check");
    const test::TQpdfReport report = test::InspectWithQpdf(file, arguments);
    EXPECT_EQ(report.Status, 0) << report.Output;
    EXPECT_EQ(report.Output.find("WARNING"), std::string::npos) << report.Output;
}

TEST(ObjectWriter, WrittenObjectsReadBackAsTheyWere)
{
    const char* const inputs[] = {
        "5", "-17", "3.25", "-0.5", "true", "null", "(a(b)c)", "(line\\r\\nbreak)", "<00FF10>", "(caf\\351)",
        "/Name", "/A#20B", "/N#23x#2F", "[1 (x) /y [2]]", "<< /A 1 /B [true false null] /C << /D (e) >> >>", "12 0 R",
    };
    for (const char* input : inputs) {
        TPDFStructureParser first(nullptr);
        TPDFBasePtr object = first.ReadObject(input, 0);
        std::string written;
        TPDFObjectWriter().WriteObject(written, object.Get(), 1);
        TPDFStructureParser second(nullptr);
        // Compares what the two parses describe, not the text, because one object can be spelled
        // in several ways: a string may be written with other escapes, or in hex, and still be
        // equal.
        EXPECT_EQ(test::Describe(second.ReadObject(written, 0).Get()), test::Describe(object.Get()))
            << input << " written as " << written;
    }
    std::string number;
    // PDF syntax has no exponent form for numbers, so a value this close to zero has to be rounded
    // to plain 0.
    PDFWriteNumber(number, 1e-9);
    EXPECT_EQ(number, "0") << "no exponent is ever written";
}

TEST(DocumentWriter, UpdatesEachKindOfCrossReferenceSectionIncrementally)
{
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "cross-reference stream" : "classic table");
        const std::string original = test::MakeFormFile(stream);
        const std::string saved = FillName(original);
        // An assertion, not an expectation, because substr below throws when the saved file is
        // shorter than the original.
        ASSERT_GT(saved.size(), original.size());
        EXPECT_EQ(saved.compare(0, original.size(), original), 0) << "every original byte stays";
        const std::string update = saved.substr(original.size());
        EXPECT_NE(update.find("/Prev " + std::to_string(StartXref(original))), std::string::npos);
        // Looks for the keyword after a line break or at the very start of the update. A search
        // for "xref" and a line end alone would also match the tail of "startxref" and find a
        // table in both variants.
        EXPECT_EQ(update.find("\nxref\n") != std::string::npos || update.rfind("xref\n", 0) == 0, !stream) << update.substr(0, 300);
        EXPECT_EQ(update.find("/Type /XRef") != std::string::npos, stream);
        // Only the two fields named "name" (each its own widget), their widgets' new
        // appearances and, for a stream, the section are appended.
        EXPECT_EQ(update.rfind("10 0 obj", 0), 0u);
        // Two fields and their two appearances make 4 objects; a cross-reference stream is itself
        // an object and makes it 5. A higher count means that unchanged objects were copied into
        // the update.
        size_t objects = 0;
        for (size_t at = update.find("endobj"); at != std::string::npos; at = update.find("endobj", at + 1))
            ++objects;
        EXPECT_EQ(objects, stream ? 5u : 4u);

        TPDFDocument reopened;
        reopened.Load(saved);
        EXPECT_FALSE(reopened.GetIsRebuilt());
        EXPECT_EQ(ValueOf(reopened, "name"), "Ada");
        // The update does not contain this field, so reading it shows that the /Prev link still
        // leads to the original objects.
        EXPECT_EQ(ValueOf(reopened, "fixed"), "locked");
        ExpectQpdfAccepts(saved);
    }
}

TEST(DocumentWriter, EncryptedDocumentsAreSavedWithTheirOwnKey)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    // qpdf makes the encrypted originals. It wants --allow-weak-crypto before it will write RC4,
    // and the lone "--" closes the list of encryption options.
    const std::vector<std::pair<const char*, std::vector<std::string>>> methods = {
        {"RC4 128", {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--"}},
        {"AES-128", {"--encrypt", "user", "owner", "128", "--use-aes=y", "--"}},
        {"AES-256", {"--encrypt", "user", "owner", "256", "--"}},
    };
    for (const auto& [method, options] : methods) {
        SCOPED_TRACE(method);
        const std::string original = test::RunQpdf(test::MakeFormFile(), options);
        ASSERT_FALSE(original.empty());
        const std::string saved = FillName(original, "user");
        EXPECT_EQ(saved.compare(0, original.size(), original), 0);

        TPDFDocument reopened;
        reopened.FOnGetPassword = [](TPDFDocument&, std::string& answer) {
            answer = "user";
            return true;
        };
        reopened.Load(saved);
        ASSERT_TRUE(reopened.GetIsEncrypted());
        EXPECT_EQ(ValueOf(reopened, "name"), "Ada");
        // The value is not in the file in the clear.
        EXPECT_EQ(saved.find("(Ada)"), std::string::npos);
        ExpectQpdfAccepts(saved, {"--password=user"});
        // Lets qpdf decrypt the value with the same password, which proves the key and method
        // right independently of this reader. The "u:" in its JSON marks a Unicode string.
        const test::TQpdfReport json = test::InspectWithQpdf(saved, {"--password=user", "--json", "--json-key=acroform"});
        EXPECT_NE(json.Output.find("\"value\": \"u:Ada\""), std::string::npos) << json.Output.substr(0, 2000);
    }
}

TEST(DocumentWriter, FileReadByTheRebuildScanIsWrittenWhole)
{
    std::vector<std::pair<std::string, std::string>> files = {{"plain", test::MakeFormFile()}};
    if (test::QpdfPath())
        files.emplace_back("AES-256", test::RunQpdf(test::MakeFormFile(), {"--encrypt", "user", "owner", "256", "--"}));
    for (const auto& [kind, file] : files) {
        SCOPED_TRACE(kind);
        const std::string password = kind == "plain" ? std::string() : std::string("user");
        const size_t at = file.rfind("startxref");
        ASSERT_NE(at, std::string::npos);
        // Keeps the body but sends the reader to offset 99999999 for the cross-reference data, so
        // Load must scan for the objects. The assertion on rebuilt below makes sure that this path
        // was really taken.
        const std::string damaged = file.substr(0, at) + "startxref\n99999999\n%%EOF\n";
        bool rebuilt = false;
        const std::string saved = FillName(damaged, password, &rebuilt);
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(saved.rfind("%PDF-1.", 0), 0u);
        // Appending to the damaged bytes would keep the bad data in the chain, so the output must
        // not start with them. Encryption, checked further down, has to survive the full rewrite.
        EXPECT_NE(saved.compare(0, damaged.size(), damaged), 0);
        TPDFDocument reopened;
        reopened.FOnGetPassword = [&](TPDFDocument&, std::string& answer) {
            answer = password;
            return !password.empty();
        };
        reopened.Load(saved);
        ASSERT_TRUE(reopened.GetIsLoaded());
        EXPECT_FALSE(reopened.GetIsRebuilt()) << "the new file has sound cross-reference data";
        EXPECT_EQ(reopened.GetIsEncrypted(), !password.empty());
        EXPECT_EQ(ValueOf(reopened, "name"), "Ada");
        EXPECT_EQ(ValueOf(reopened, "fixed"), "locked");
        ExpectQpdfAccepts(saved, password.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--password=user"});
    }
}

TEST(FileSaver, ReplacesTheFileOrLeavesItAsItWas)
{
    test::TScratchFolder folder("quillan-save");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path target = folder.Path() / "form.pdf";
    // The stream is a temporary that is flushed and closed at the end of this statement, before
    // the permissions are changed and the file is replaced.
    std::ofstream(target, std::ios::binary) << "original";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    PDFSaveFileSafely(target.string(), "replaced");
    EXPECT_EQ(test::ReadFile(target), "replaced");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A write that fails half-way (here the file size limit, as a full disk would) leaves the
    // file whole and no temporary file behind.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4;
    // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error that the saver can turn into an exception. Only the soft
    // limit is lowered, so it can be raised again afterwards.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        PDFSaveFileSafely(target.string(), std::string(1000, 'x'));
    } catch (const EPDFException& error) {
        message = error.what();
    }
    // The limit holds for the whole process, so it is lifted before anything else is written,
    // including the test's own output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_NE(message.find(target.string()), std::string::npos) << message;
    EXPECT_EQ(test::ReadFile(target), "replaced");
    // One entry in the folder, the target itself, shows that no temporary file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    EXPECT_THROW(PDFSaveFileSafely((folder.Path() / "missing" / "form.pdf").string(), "x"), EPDFException);
}

} // namespace
} // namespace quillan
