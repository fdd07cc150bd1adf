#include "pdf/base/PDFBase.h"
#include "pdf/base/PDFBaseParser.h"
#include "pdf/base/PDFDocumentParser.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFPredictableStreamFilter.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/base/PDFStructureCheck.h"
#include "support/PDFTestFile.h"

#include "support/PDFCliRunner.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

// Files whose structure is damaged: objects that callers hold while a repair scans the file,
// filter parameters that would size the work by a hostile number, and files whose tail (the
// cross-reference data and the trailer) is cut off or broken.

namespace quillan {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::Describe;
using test::TPDFTestFile;

TPDFPtr<TPDFDocumentRepository> OpenChain(std::string data, TPDFPtr<TPDFReaderDictionary>* trailer = nullptr)
{
    auto repository = MakePDF<TPDFDocumentRepository>(std::move(data));
    TPDFDocumentParser& parser = repository->GetParser();
    parser.ReadVersion();
    parser.SaveStartPosition();
    TPDFPtr<TPDFReaderDictionary> read = parser.ReadCrossReferenceChain();
    if (trailer)
        *trailer = read;
    return repository;
}

// Opens a file through the scan, as the document does once its cross-reference data failed.
TPDFPtr<TPDFDocumentRepository> OpenRebuilt(std::string data, TPDFPtr<TPDFReaderDictionary>& trailer)
{
    auto repository = MakePDF<TPDFDocumentRepository>(std::move(data));
    TPDFDocumentParser& parser = repository->GetParser();
    parser.ReadVersion();
    parser.SaveStartPosition();
    try {
        parser.ReadCrossReferenceChain();
    } catch (const std::exception&) {
    }
    parser.RestoreStartPosition();
    trailer = parser.Rebuild();
    return repository;
}

// The pages reached from the trailer's catalog, as "number:Key" with the value of the page's
// /Key (or just the numbers): what a document would list.
std::string PagesOf(TPDFDocumentRepository& repository, TPDFReaderDictionary* trailer, std::string_view key = {})
{
    if (!trailer)
        return "no trailer";
    int32_t root = trailer->GetObjectNumber("Root");
    TPDFPtr<TPDFDictionary> catalog = root == PDFInvalidValue ? nullptr : repository.GetDictionary(root);
    if (!catalog)
        return "no catalog";
    int32_t pagesNumber = PDFInvalidValue;
    if (!catalog->TryGetReference("Pages", pagesNumber))
        return "no page tree";
    std::string result;
    std::set<int32_t> visited;
    auto walk = [&](auto&& self, int32_t number) -> void {
        if (!visited.insert(number).second)
            return;
        TPDFPtr<TPDFDictionary> node = repository.GetDictionary(number);
        if (!node)
            return;
        TPDFBase* type = node->GetObject("Type");
        if (type && type->GetObjectType() == otName && static_cast<TPDFName*>(type)->FValue == "Pages") {
            if (TPDFArray* kids = node->GetArray("Kids")) {
                for (int i = 0; i < kids->Count(); ++i) {
                    if (kids->Elements(i)->GetObjectType() == otIndirectReference)
                        self(self, kids->Elements(i)->FNumber);
                }
            }
            return;
        }
        result += (result.empty() ? "" : " ") + std::to_string(number);
        if (!key.empty())
            result += ":" + Describe(node->GetObject(key));
    };
    walk(walk, pagesNumber);
    return result.empty() ? "no pages" : result;
}

using test::RunCli;
using test::TRun;

class TTemporaryFolder {
public:
    TTemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quillan-damage-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            FPath = pattern;
    }
    ~TTemporaryFolder()
    {
        std::error_code ignored;
        if (!FPath.empty())
            fs::remove_all(FPath, ignored);
    }
    // The quoted path of a new file holding the data.
    std::string Write(const std::string& name, std::string_view data) const
    {
        fs::path path = FPath / name;
        std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        return Quoted(path);
    }
    std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(FPath / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

const fs::path CorpusDir(QUILLAN_CORPUS_DIR);

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---------------------------------------------------------------------------------------
// A repair while objects are in use

// Objects 1 and 2 live in object stream 10; the cross-reference stream sends object 5 to the
// definition of object 6, which makes resolving 5 repair the entries by a scan.
std::string FileWhoseEntryPointsElsewhere()
{
    TPDFTestFile file("%PDF-1.5\n");
    file.AddObjectStream(10, {{1, "<</Type /Catalog /Pages 3 0 R>>"}, {2, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}});
    file.AddObject(3, "<</Type /Pages /Kids [] /Count 0>>");
    file.AddObject(5, "(five)");
    file.AddObject(6, "(six)");
    file.AddXrefStream(20,
                       {{0, 0, 0, 65535},
                        {1, 2, 10, 0},
                        {2, 2, 10, 1},
                        {3, 1, static_cast<uint64_t>(file.Offset(3)), 0},
                        {5, 1, static_cast<uint64_t>(file.Offset(6)), 0},
                        {6, 1, static_cast<uint64_t>(file.Offset(6)), 0},
                        {10, 1, static_cast<uint64_t>(file.Offset(10)), 0}},
                       "/Root 1 0 R");
    return file.Data();
}

TEST(DamagedStructureRepair, ObjectsHeldAcrossARepairStayAliveAndCurrent)
{
    TPDFPtr<TPDFDocumentRepository> repository = OpenChain(FileWhoseEntryPointsElsewhere());
    // Held as the font loader holds its dictionary: a plain pointer, no count of its own.
    TPDFBase* font = repository->GetDictionary(2).Get();
    TPDFBase* catalog = repository->GetDictionary(1).Get();
    TPDFBase* pages = repository->GetDictionary(3).Get();
    ASSERT_NE(font, nullptr);

    EXPECT_EQ(Describe(repository->ResolveObject(5).Get()), "(five)");

    EXPECT_EQ(Describe(font), "<</BaseFont /Helvetica /Subtype /Type1 /Type /Font>>");
    EXPECT_EQ(Describe(catalog), "<</Pages 3 0 R /Type /Catalog>>");
    // The repair hands out the objects it had handed out before.
    EXPECT_EQ(repository->GetDictionary(2).Get(), font);
    EXPECT_EQ(repository->GetDictionary(1).Get(), catalog);
    EXPECT_EQ(repository->GetDictionary(3).Get(), pages);
    EXPECT_EQ(Describe(repository->ResolveObject(6).Get()), "(six)");
}

TEST(DamagedStructureRepair, ObjectsHeldAcrossARebuildStayAlive)
{
    TPDFPtr<TPDFDocumentRepository> repository = OpenChain(FileWhoseEntryPointsElsewhere());
    TPDFBase* font = repository->GetDictionary(2).Get();
    TPDFBase* pages = repository->GetDictionary(3).Get();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(pages, nullptr);

    // The full rebuild of a failed load drops every parsed object from the map, but must not
    // free one that a caller still holds.
    repository->GetParser().Rebuild();

    EXPECT_EQ(Describe(font), "<</BaseFont /Helvetica /Subtype /Type1 /Type /Font>>");
    EXPECT_EQ(Describe(pages), "<</Count 0 /Kids [] /Type /Pages>>");
    EXPECT_EQ(Describe(repository->GetDictionary(2).Get()), Describe(font));
}

TEST(DamagedStructureRepair, CorpusFileRendersThroughTheRepair)
{
    const fs::path file = CorpusDir / "crashes" / "repair-use-after-free.pdf";
    if (!fs::exists(file))
        GTEST_SKIP() << "corpus not present";
    TTemporaryFolder folder;
    // The sanitizers of the tool's build stop it with a failure status at the first read of
    // freed memory.
    TRun run = RunCli("render " + folder.Quoted(file) + " --dpi 36 -o " + folder.Quoted(folder.Path() / "page.png"));
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_TRUE(fs::exists(folder.Path() / "page.png"));
}

// ---------------------------------------------------------------------------------------
// Predictor parameters

TEST(DamagedStructurePredictor, RowsLongerThanTheLimitAreRefusedBeforeDecoding)
{
    struct Case {
        std::string Parameters;
        bool Accepted;
    };
    const uint64_t limit = PDFMaxPredictorRowSize;
    const std::vector<Case> cases = {
        {"/Predictor 12 /Columns 2147483648", false},
        {"/Predictor 12 /Columns 2147483647", false},
        {"/Predictor 2 /Columns 2147483647", false},
        {"/Predictor 15 /Columns " + std::to_string(limit + 1), false},
        {"/Predictor 15 /Columns " + std::to_string(limit / 4) + " /Colors 2 /BitsPerComponent 16", true},
        {"/Predictor 15 /Columns " + std::to_string(limit / 4 + 1) + " /Colors 2 /BitsPerComponent 16", false},
        {"/Predictor 12 /Columns 65536 /Colors 65536", false},
        {"/Predictor 12 /Columns 5", true},
        // Without a predictor the row parameters describe nothing.
        {"/Predictor 1 /Columns 2147483647", true},
        {"/Columns 2147483647", true},
    };
    for (const Case& c : cases) {
        TPDFBaseParser parser;
        TPDFPtr<TPDFDictionary> parameters = parser.ReadDictionary("<<" + c.Parameters + ">>");
        ASSERT_TRUE(parameters) << c.Parameters;
        bool accepted = true;
        try {
            PDFCreateStreamFilter("FlateDecode", parameters.Get());
        } catch (const EPDFAbortException&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.Accepted) << c.Parameters;
    }
}

// An object stream whose predictor row is 2^31 bytes wide, and objects stored in it.
std::string FileWithHostilePredictor(int elements)
{
    TPDFTestFile file("%PDF-1.5\n");
    std::string data = "\x02" + std::string(64, 'x');
    file.AddStream(10, "<</Type /ObjStm /N " + std::to_string(elements) +
                           " /First 10 /Filter /FlateDecode /DecodeParms <</Predictor 12 /Columns 2147483648>>>>",
                   test::Deflate(data));
    std::vector<TPDFTestFile::TXrefEntry> entries = {{0, 0, 0, 65535}, {10, 1, static_cast<uint64_t>(file.Offset(10)), 0}};
    for (int i = 0; i < elements; ++i)
        entries.push_back({100 + i, 2, 10, static_cast<uint64_t>(i)});
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.AddObject(2, "<</Type /Pages /Kids [] /Count 0>>");
    entries.push_back({1, 1, static_cast<uint64_t>(file.Offset(1)), 0});
    entries.push_back({2, 1, static_cast<uint64_t>(file.Offset(2)), 0});
    file.AddXrefStream(20, entries, "/Root 1 0 R");
    return file.Data();
}

TEST(DamagedStructurePredictor, CheckDecodesNothingForAHostileRow)
{
    TPDFStructureReport report = PDFCheckStructure(FileWithHostilePredictor(200));
    EXPECT_FALSE(report.Rebuilt);
    EXPECT_EQ(report.FailedObjects, 200);
    // Before the limit the object stream alone decoded to the whole output cap, 256 MB.
    EXPECT_LT(report.DecodedBytes, 4096u);
}

// Passes the data through and counts how often it ran.
std::atomic<int> CountingDecodes{0};
class TCountingStreamFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "QuillanTestCountingDecode";
    static constexpr std::string_view ClassShortName = "QuillanTestCountingDecode";
    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    void DoDecode(std::string_view data, std::string& result) override
    {
        ++CountingDecodes;
        result.assign(data);
    }
};

TEST(DamagedStructurePredictor, AnObjectStreamIsDecodedOnceWhateverItHolds)
{
    const TPDFStreamFilterClass counting = PDFStreamFilterClass<TCountingStreamFilter>();
    TPDFStreamFilterFactory::Instance().RegisterFilter(counting);
    struct Case {
        std::string Name;
        std::string Dictionary;
        std::string Data;
    };
    const std::vector<Case> cases = {
        {"intact", "/N 3 /First 12", "1 0 2 2 3 4 7 8 9"},
        {"First beyond the data", "/N 3 /First 4000", "1 0 2 2 3 4 7 8 9"},
        {"objects cut short", "/N 3 /First 12", "1 0 2 2 3 4 [1 2"},
        {"nothing decodes", "/N 3 /First 0", ""},
        // The parser gives up inside the first object (a key without a value at the end).
        {"an object that breaks off", "/N 3 /First 0", "<</a"},
    };
    for (const Case& c : cases) {
        TPDFTestFile file("%PDF-1.5\n");
        file.AddStream(10, "<</Type /ObjStm " + c.Dictionary + " /Filter /QuillanTestCountingDecode>>", c.Data);
        file.AddXrefStream(20,
                           {{0, 0, 0, 65535},
                            {1, 2, 10, 0},
                            {2, 2, 10, 1},
                            {3, 2, 10, 2},
                            {10, 1, static_cast<uint64_t>(file.Offset(10)), 0}},
                           "");
        TPDFPtr<TPDFDocumentRepository> repository = OpenChain(file.Data());
        CountingDecodes = 0;
        for (int round = 0; round < 3; ++round) {
            for (int32_t number : {1, 2, 3}) {
                try {
                    repository->ResolveObject(number);
                } catch (const EPDFIndexError&) {
                }
            }
        }
        EXPECT_EQ(CountingDecodes.load(), 1) << c.Name;
    }
    TPDFStreamFilterFactory::Instance().UnregisterFilter(counting);
}

// ---------------------------------------------------------------------------------------
// Files without a usable trailer

// Catalog 1, page tree 2, pages 3 and 4 (each with its own contents), an information
// dictionary; the classic table and trailer follow. Offsets tell where each object ends.
TPDFTestFile TwoPageFile(bool catalogFirst)
{
    TPDFTestFile file;
    if (catalogFirst) {
        file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
        file.AddObject(2, "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200]>>");
    }
    file.AddStream(5, "<<>>", "0 0 m 10 10 l S");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /Contents 5 0 R /Rotate 90>>");
    file.AddStream(6, "<<>>", "0 0 m 20 20 l S");
    file.AddObject(4, "<</Type /Page /Parent 2 0 R /Contents 6 0 R /Rotate 180>>");
    if (!catalogFirst) {
        file.AddObject(2, "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200]>>");
        file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    }
    file.AddObject(7, "<</Producer (Tests)>>");
    file.AddXrefTable("/Size 8 /Root 1 0 R /Info 7 0 R");
    return file;
}

std::string CutAfter(const TPDFTestFile& file, int32_t number)
{
    size_t end = file.Data().find("endobj", static_cast<size_t>(file.Offset(number)));
    return file.Data().substr(0, end + 7);
}

TEST(DamagedStructureTruncation, RebuildFindsCatalogAndPageTreeWithoutTrailer)
{
    const TPDFTestFile first = TwoPageFile(true);
    const TPDFTestFile last = TwoPageFile(false);
    struct Case {
        std::string Name;
        std::string Data;
        std::string Pages;
    };
    const std::vector<Case> cases = {
        {"cut after the last object", CutAfter(first, 7), "3:90 4:180"},
        {"cut after the second page", CutAfter(first, 4), "3:90 4:180"},
        {"cut inside the second page's contents", first.Data().substr(0, static_cast<size_t>(first.Offset(6)) + 20),
         "3:90"},
        {"catalog and tree lost", CutAfter(last, 4), "3:90 4:180"},
        {"catalog lost", CutAfter(last, 2), "3:90 4:180"},
        {"catalog and tree lost, one page left", CutAfter(last, 3), "3:90"},
        {"trailer names a lost catalog",
         first.Data().substr(0, first.Data().find("trailer")) + "trailer\n<</Size 8 /Root 40 0 R>>\n%%EOF\n",
         "3:90 4:180"},
        {"trailer damaged", first.Data().substr(0, first.Data().find("trailer")) + "trailer\n<</Size 8 /Ro", "3:90 4:180"},
        {"no objects at all", "%PDF-1.4\n%%EOF\n", "no trailer"},
    };
    for (const Case& c : cases) {
        TPDFPtr<TPDFReaderDictionary> trailer;
        TPDFPtr<TPDFDocumentRepository> repository = OpenRebuilt(c.Data, trailer);
        EXPECT_EQ(PagesOf(*repository, trailer.Get(), "Rotate"), c.Pages) << c.Name;
    }
}

TEST(DamagedStructureTruncation, LostTreeNodesAreMadeFromTheParentsPagesName)
{
    // Pages 3 and 4 under node 8, page 5 under node 9, both under root 2: the nodes and the
    // catalog are lost.
    TPDFTestFile file;
    file.AddObject(3, "<</Type /Page /Parent 8 0 R /Rotate 90>>");
    file.AddObject(4, "<</Type /Page /Parent 8 0 R /Rotate 180>>");
    file.AddObject(5, "<</Type /Page /Parent 9 0 R /Rotate 270>>");
    TPDFPtr<TPDFReaderDictionary> trailer;
    TPDFPtr<TPDFDocumentRepository> repository = OpenRebuilt(file.Data(), trailer);
    EXPECT_EQ(PagesOf(*repository, trailer.Get(), "Rotate"), "3:90 4:180 5:270");

    // The catalog survives and names the lost root: the made root takes its number.
    TPDFTestFile withCatalog;
    withCatalog.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    withCatalog.AddObject(3, "<</Type /Page /Parent 2 0 R /Rotate 90>>");
    withCatalog.AddObject(4, "<</Type /Page /Parent 2 0 R /Rotate 180>>");
    repository = OpenRebuilt(withCatalog.Data(), trailer);
    EXPECT_EQ(PagesOf(*repository, trailer.Get(), "Rotate"), "3:90 4:180");
    EXPECT_EQ(trailer->GetObjectNumber("Root"), 1);
}

TEST(DamagedStructureTruncation, ARootThatLostItsKidsGetsBackThePagesNamingIt)
{
    // The table is intact, but the root's Kids were overwritten: its pages name it as their
    // Parent, and what they inherit from it stays.
    TTemporaryFolder folder;
    TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.AddObject(2, "<</Type /Pages /MediaBox [0 0 300 100] /Count 2>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R>>");
    file.AddObject(4, "<</Type /Page /Parent 2 0 R /Rotate 90>>");
    file.AddXrefTable("/Size 5 /Root 1 0 R");
    TRun run = RunCli("info " + folder.Write("kidless.pdf", file.Data()));
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("Pages: 2\n"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Page 1: 300.00 x 100.00 pt"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Page 2: 100.00 x 300.00 pt, rotate 90\n"), std::string::npos) << run.Output;
}

TEST(DamagedStructureTruncation, TheLastDefinitionOfEachObjectWins)
{
    // An update that rewrote page 3, then moved it into an object stream with the catalog;
    // its tail (cross-reference stream and trailer) is cut off.
    TPDFTestFile file("%PDF-1.5\n");
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R] /Count 1>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /Rotate 0>>");
    file.AddXrefTable("/Size 4 /Root 1 0 R");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /Rotate 90>>");
    std::string updated = file.Data();
    file.AddObjectStream(10, {{3, "<</Type /Page /Parent 2 0 R /Rotate 180>>"}, {1, "<</Type /Catalog /Pages 2 0 R /PageMode /UseNone>>"}});
    std::string moved = file.Data();
    // Only the first bytes of the compressed object stream survive.
    std::string streamCut = moved.substr(0, moved.find("stream\n", static_cast<size_t>(file.Offset(10))) + 7 + 4);

    struct Case {
        std::string Name;
        std::string Data;
        std::string Pages;
    };
    const std::vector<Case> cases = {
        {"rewritten", updated, "3:90"},
        {"moved into an object stream", moved, "3:180"},
        {"object stream cut", streamCut, "3:90"},
    };
    for (const Case& c : cases) {
        TPDFPtr<TPDFReaderDictionary> trailer;
        TPDFPtr<TPDFDocumentRepository> repository = OpenRebuilt(c.Data, trailer);
        EXPECT_EQ(PagesOf(*repository, trailer.Get(), "Rotate"), c.Pages) << c.Name;
    }
}

TEST(DamagedStructureTruncation, CatalogInsideASurvivingObjectStream)
{
    TPDFTestFile file("%PDF-1.5\n");
    file.AddObjectStream(10, {{1, "<</Type /Catalog /Pages 2 0 R>>"},
                              {2, "<</Type /Pages /Kids [3 0 R] /Count 1>>"},
                              {3, "<</Type /Page /Parent 2 0 R /Rotate 270>>"}});
    file.AddStream(11, "<<>>", "0 0 m 1 1 l S");
    TPDFPtr<TPDFReaderDictionary> trailer;
    TPDFPtr<TPDFDocumentRepository> repository = OpenRebuilt(file.Data(), trailer);
    EXPECT_EQ(PagesOf(*repository, trailer.Get(), "Rotate"), "3:270");
    EXPECT_EQ(trailer->GetObjectNumber("Root"), 1);
}

TEST(DamagedStructureTruncation, DocumentOpensWithoutTrailer)
{
    TTemporaryFolder folder;
    const TPDFTestFile file = TwoPageFile(false);
    // The catalog is lost; the page tree, which gives the pages their size, survives.
    TRun run = RunCli("info " + folder.Write("cut.pdf", CutAfter(file, 2)));
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("Pages: 2\n"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("Page 1: 200.00 x 200.00 pt, rotate 90\n"), std::string::npos) << run.Output;
}

// The pages of an intact corpus file, each with the end of the last byte its rendering needs:
// its own objects and those it reaches, but not its parent, its annotations' pages or other
// pages reached through links.
struct TCorpusPage {
    int32_t Number;
    int64_t DictionaryEnd;
    int64_t ObjectsEnd;
};

std::vector<TCorpusPage> CorpusPages(const std::string& data)
{
    TPDFPtr<TPDFReaderDictionary> trailer;
    TPDFPtr<TPDFDocumentRepository> repository = OpenChain(data, &trailer);
    if (!trailer)
        return {};
    // Where each definition ends, before anything is resolved.
    std::map<int32_t, int64_t> ends;
    for (int32_t number : repository->GetObjectNumbers()) {
        const TPDFBase* entry = repository->PeekEntry(number);
        const TPDFReference* slot = nullptr;
        if (entry->GetObjectType() == otStreamElement)
            slot = dynamic_cast<const TPDFReference*>(repository->PeekEntry(entry->FNumber));
        else if (entry->GetObjectType() == otIndirectReference)
            slot = static_cast<const TPDFReference*>(entry);
        if (!slot || !slot->FIsSlot)
            continue;
        size_t end = data.find("endobj", static_cast<size_t>(slot->FOffset));
        ends[number] = end == std::string::npos ? static_cast<int64_t>(data.size()) : static_cast<int64_t>(end + 6);
    }
    static const std::set<std::string> skipped = {"Parent", "P", "Dest", "A", "AA", "Next", "Prev", "First", "Last",
                                                  "Thumb", "B", "StructParents"};
    auto objectsEnd = [&](int32_t start) {
        int64_t end = 0;
        std::set<int32_t> seen;
        std::vector<int32_t> queue = {start};
        while (!queue.empty()) {
            int32_t number = queue.back();
            queue.pop_back();
            if (!seen.insert(number).second)
                continue;
            end = std::max(end, ends.count(number) ? ends[number] : static_cast<int64_t>(data.size()));
            auto visit = [&](auto&& self, TPDFBase* value) -> void {
                if (!value)
                    return;
                switch (value->GetObjectType()) {
                case otIndirectReference:
                    queue.push_back(value->FNumber);
                    break;
                case otArray:
                    for (int i = 0; i < static_cast<TPDFArray*>(value)->Count(); ++i)
                        self(self, static_cast<TPDFArray*>(value)->Elements(i));
                    break;
                case otStream:
                    self(self, static_cast<TPDFStream*>(value)->GetDictionary());
                    break;
                case otDictionary:
                    for (const auto& [key, item] : static_cast<TPDFDictionary*>(value)->GetObjects()) {
                        if (!skipped.count(key))
                            self(self, item.Get());
                    }
                    break;
                default:
                    break;
                }
            };
            try {
                visit(visit, repository->ResolveObject(number).Get());
            } catch (const std::exception&) {
            }
        }
        return end;
    };

    std::vector<TCorpusPage> pages;
    std::set<int32_t> visited;
    auto walk = [&](auto&& self, int32_t number, int64_t inheritedEnd) -> void {
        if (!visited.insert(number).second)
            return;
        TPDFPtr<TPDFDictionary> node = repository->GetDictionary(number);
        if (!node)
            return;
        TPDFBase* type = node->GetObject("Type");
        if (type && type->GetObjectType() == otName && static_cast<TPDFName*>(type)->FValue == "Pages") {
            // A node that hands attributes down to its pages counts as one of their objects.
            for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
                if (node->Contains(key))
                    inheritedEnd = std::max(inheritedEnd, objectsEnd(number));
            }
            if (TPDFArray* kids = node->GetArray("Kids")) {
                for (int i = 0; i < kids->Count(); ++i) {
                    if (kids->Elements(i)->GetObjectType() == otIndirectReference)
                        self(self, kids->Elements(i)->FNumber, inheritedEnd);
                }
            }
            return;
        }
        pages.push_back({number, ends.count(number) ? ends[number] : static_cast<int64_t>(data.size()),
                         std::max(inheritedEnd, objectsEnd(number))});
    };
    int32_t root = trailer->GetObjectNumber("Root");
    if (TPDFPtr<TPDFDictionary> catalog = repository->GetDictionary(root)) {
        int32_t pagesRoot = PDFInvalidValue;
        if (catalog->TryGetReference("Pages", pagesRoot))
            walk(walk, pagesRoot, 0);
    }
    return pages;
}

// Cuts a corpus file at several lengths and renders every page whose objects all lie before
// the cut: the page must come out as it does from the intact file.
void CheckTruncatedCorpusFile(const std::string& name)
{
    const fs::path path = CorpusDir / name;
    if (!fs::exists(path))
        GTEST_SKIP() << "corpus not present";
    const std::string data = ReadBytes(path);
    const std::vector<TCorpusPage> pages = CorpusPages(data);
    ASSERT_FALSE(pages.empty()) << name;
    TTemporaryFolder folder;
    const std::string intact = folder.Write("intact.pdf", data);
    std::map<size_t, std::string> intactRenders;
    int checkedPages = 0;
    for (int percent : {98, 90, 80}) {
        const size_t length = data.size() * static_cast<size_t>(percent) / 100;
        const std::string cut = folder.Write("cut.pdf", std::string_view(data).substr(0, length));
        // The pages whose objects lie whole before the cut; the first and the last two of them
        // are rendered (the last ones lie nearest to the damage).
        std::vector<size_t> complete;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].ObjectsEnd <= static_cast<int64_t>(length))
                complete.push_back(i);
        }
        std::set<size_t> rendered;
        if (!complete.empty())
            rendered = {complete.front(), complete[complete.size() - std::min<size_t>(2, complete.size())], complete.back()};
        // In the cut file, the pages keep their order; those whose dictionary is lost drop out.
        int index = 0;
        bool anyComplete = false;
        for (size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].DictionaryEnd > static_cast<int64_t>(length))
                continue;
            ++index;
            if (!rendered.count(i))
                continue;
            anyComplete = true;
            if (!intactRenders.count(i)) {
                TRun run = RunCli("render " + intact + " --page " + std::to_string(i + 1) + " --dpi 24 -o " +
                                  folder.Quoted(folder.Path() / "intact.png"));
                ASSERT_EQ(run.Status, 0) << name << " page " << i + 1 << ": " << run.Output;
                intactRenders[i] = folder.Read("intact.png");
            }
            TRun run = RunCli("render " + cut + " --page " + std::to_string(index) + " --dpi 24 -o " +
                              folder.Quoted(folder.Path() / "cut.png"));
            EXPECT_EQ(run.Status, 0) << name << " cut to " << percent << "%, page " << i + 1 << ": " << run.Output;
            EXPECT_TRUE(folder.Read("cut.png") == intactRenders[i])
                << name << " cut to " << percent << "%: page " << i + 1 << " (now " << index << ") differs";
            ++checkedPages;
        }
        if (!anyComplete) {
            // Nothing of a page survives whole, but the file must still be recognised when a
            // page dictionary survives.
            TRun run = RunCli("info " + cut);
            if (index > 0) {
                EXPECT_EQ(run.Status, 0) << name << " cut to " << percent << "%: " << run.Output;
            }
        }
    }
    EXPECT_GT(checkedPages, 0) << name << ": no page lies before any cut";
}

TEST(DamagedStructureTruncation, CorpusFileWithClassicTable)
{
    CheckTruncatedCorpusFile("pdfjs/standard_fonts.pdf");
}

TEST(DamagedStructureTruncation, CorpusFileWithObjectStreams)
{
    CheckTruncatedCorpusFile("pdfjs/page_with_number.pdf");
}

} // namespace
} // namespace quillan
