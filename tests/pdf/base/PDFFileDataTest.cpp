#include "pdf/base/PDFFile.h"
#include "pdf/base/PDFFileData.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace quillan {
namespace {

struct TTemporaryFile {
    std::filesystem::path Path;

    explicit TTemporaryFile(const std::string& data)
    {
        char name[] = "/tmp/quillan-file-XXXXXX";
        int descriptor = mkstemp(name);
        EXPECT_GE(descriptor, 0);
        close(descriptor);
        Path = name;
        std::ofstream(Path, std::ios::binary) << data;
    }
    ~TTemporaryFile() { std::filesystem::remove(Path); }
};

TEST(FileData, SmallFilesAreReadLargeOnesMappedWithTheSameBytes)
{
    std::string data(100000, 'x');
    for (size_t i = 0; i < data.size(); i += 7)
        data[i] = static_cast<char>(i);
    TTemporaryFile file(data);
    struct Case {
        int64_t Threshold;
        bool Mapped;
    };
    for (const Case& c : {Case{PDFMapFileThreshold, false}, Case{0, true}, Case{100000, true}, Case{100001, false}}) {
        SCOPED_TRACE(c.Threshold);
        TPDFFileDataPtr opened = TPDFFileData::Open(file.Path.string(), c.Threshold);
        EXPECT_EQ(opened->GetIsMapped(), c.Mapped);
        EXPECT_EQ(opened->GetBytes(), data);
        EXPECT_FALSE(opened->GetIsDamaged());
    }
    EXPECT_EQ(PDFReadWholeFile(file.Path.string()), data);
}

// The resident size of the mapping that holds the address, from the process's own map.
size_t ResidentBytesOfMappingAt(const void* address)
{
    std::ifstream maps("/proc/self/smaps");
    const auto target = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        uintptr_t begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%zx-%zx ", &begin, &end) == 2 && line.find('-') < line.find(' '))
            inside = begin <= target && target < end;
        else if (inside && line.starts_with("Rss:"))
            return size_t(std::stoull(line.substr(4))) * 1024;
    }
    return 0;
}

TEST(FileData, ALargeRunCopiedOutOfAMappedFileIsNotHeldTwice)
{
    std::string data(8 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 / 7);
    TTemporaryFile file(data);
    TPDFFileDataPtr mapped = TPDFFileData::Open(file.Path.string(), 0);
    ASSERT_TRUE(mapped->GetIsMapped());
    const std::string_view bytes = mapped->GetBytes();
    EXPECT_EQ(bytes, data); // every page read once
    const size_t before = ResidentBytesOfMappingAt(bytes.data());

    std::string copy = "head:";
    mapped->AppendCopy(copy, bytes.substr(1000, bytes.size() - 2000));
    EXPECT_EQ(copy, "head:" + data.substr(1000, data.size() - 2000));
    if (before > 0) {
        EXPECT_GE(before, size_t{7} << 20);
        EXPECT_LT(ResidentBytesOfMappingAt(bytes.data()), size_t{1} << 20) << "the copied pages are given back";
    }
    // Pages given back read as before.
    EXPECT_EQ(mapped->GetBytes(), data);

    // Short runs, and bytes that are not the file's, are plainly appended.
    std::string other(3 << 20, 'q'), target;
    mapped->AppendCopy(target, other);
    mapped->AppendCopy(target, bytes.substr(0, 10));
    EXPECT_EQ(target, other + data.substr(0, 10));
}

TEST(FileData, MissingFilesFoldersAndEndlessDevicesAreReadErrors)
{
    auto code = [](const std::string& name) {
        try {
            TPDFFileData::Open(name);
        } catch (const std::system_error& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos);
            return error.code().value();
        }
        return 0;
    };
    EXPECT_EQ(code("/nonexistent/file.pdf"), ENOENT);
    EXPECT_EQ(code("/tmp"), EISDIR);
    // A device that never ends stops at the limit instead of filling the memory.
    EXPECT_EQ(code("/dev/zero"), EFBIG);
    EXPECT_EQ(TPDFFileData::Open("/dev/null")->GetBytes(), "");
}

// A mapped document whose file is cut while it is open: reading the lost part is a read
// error, never a SIGBUS.
TEST(FileData, FileCutWhileMappedGivesAReadError)
{
    test::TPDFTestFile pdf;
    pdf.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    pdf.AddObject(2, "<</Type /Pages /Kids [3 0 R] /Count 1>>");
    pdf.AddObject(3, "<</Type /Page /MediaBox [0 0 10 10] /Contents 4 0 R>>");
    // The content lies far from the pages the load reads.
    pdf.Raw(std::string(200000, '%') + "\n");
    pdf.AddStream(4, "<<>>", "0 0 m 10 10 l S");
    pdf.Raw(std::string(200000, '%') + "\n");
    pdf.AddXrefTable("/Size 5 /Root 1 0 R");
    TTemporaryFile file(pdf.Data());

    TPDFDocument document;
    document.Load(TPDFFileData::Open(file.Path.string(), 0), file.Path.string());
    ASSERT_TRUE(document.GetIsLoaded());
    ASSERT_TRUE(document.GetRepository()->GetFile()->GetIsMapped());
    std::filesystem::resize_file(file.Path, 8192);
    EXPECT_THROW(document.GetPages()->GetPage(0)->GetData(), EPDFException);
    EXPECT_TRUE(document.GetRepository()->GetFile()->GetIsDamaged());
    // The zeros that stand in for the lost part are readable, and stay so.
    std::string_view bytes = document.GetRepository()->GetFileData();
    EXPECT_EQ(bytes.back(), '\0');
}

} // namespace
} // namespace quillan
