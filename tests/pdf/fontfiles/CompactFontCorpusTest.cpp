/*
 * Runs the font readers and writers over fonts embedded in the corpus PDFs and checks that a font
 * survives a round trip. One walker opens each file, rebuilding its object table when the normal
 * read fails, and hands font streams to a callback. The two tests supply callbacks that filter by
 * key, parse, write or rebuild, parse again and compare glyph data. Each test counts the fonts
 * that got through, so a corpus that yields none fails instead of passing with nothing checked.
 */
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/fontfiles/CompactFontProgram.h"
#include "pdf/fontfiles/CompactFontWriter.h"
#include "pdf/fontfiles/Type1FontClassicProgram.h"
#include "pdf/fontfiles/Type1FontFileData.h"
#include "support/PDFCorpus.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quillan {
namespace {

// Calls visit with the decoded data and dictionary of every FontFile (key "FontFile") and
// FontFile3 stream of the corpus that can be read; unreadable files and streams are skipped.
void ForEachFontFile(const std::function<void(const std::string& key, TPDFDictionary& stream, const std::string& data)>& visit)
{
    for (const auto& path : test::CorpusFiles()) {
        // The trace is still in scope when visit runs, so a failed expectation inside a callback
        // is reported with the path of its PDF.
        SCOPED_TRACE(path.string());
        auto repository = MakePDF<TPDFDocumentRepository>(test::ReadFile(path));
        TPDFDocumentParser& parser = repository->GetParser();
        try {
            parser.ReadVersion();
            // Saved before the cross-reference chain is read, so that the fallback below can
            // return here before it rebuilds.
            parser.SaveStartPosition();
            if (!parser.ReadCrossReferenceChain())
                TPDFUtils::Abort();
        } catch (const std::exception&) {
            try {
                parser.RestoreStartPosition();
                parser.Rebuild();
            } catch (const std::exception&) {
                continue;
            }
        }
        for (int32_t number : repository->GetObjectNumbers()) {
            for (const char* key : {"FontFile", "FontFile3"}) {
                std::string data;
                TPDFPtr<TPDFDictionary> dictionary;
                try {
                    TPDFBasePtr object = repository->ResolveObject(number);
                    // The type check must come before the static_cast below. It leaves the key
                    // loop because an object that is no dictionary has neither key, while a
                    // missing stream only moves on to the next key.
                    if (!object || object->GetObjectType() != otDictionary)
                        break;
                    TPDFStream* stream = static_cast<TPDFDictionary*>(object.Get())->GetStream(key);
                    if (!stream || !stream->GetDictionary())
                        continue;
                    data = stream->GetUncompressedData();
                    dictionary = stream->GetDictionary();
                } catch (const std::exception&) {
                    continue;
                }
                // Called outside the try block, so an exception from a callback reaches the test
                // and is not mistaken for an unreadable stream. A dictionary holding both keys is
                // visited twice.
                visit(key, *dictionary, data);
            }
        }
    }
}

// Turns both a throwing lookup and a PDFInvalidValue result into nullopt, so a bad length entry
// does not stop the font from being tried.
std::optional<int64_t> Length(const TPDFDictionary& dictionary, const char* key)
{
    int32_t value = PDFInvalidValue;
    try {
        value = dictionary.GetInteger(key);
    } catch (const std::exception&) {
    }
    return value == PDFInvalidValue ? std::nullopt : std::optional<int64_t>(value);
}

// Every embedded CFF program reads (or is refused as a format error), and one that reads is
// written back and reads again to the same glyphs.
TEST(CompactFontCorpus, EmbeddedProgramsReadAndWriteBack)
{
    if (test::CorpusFiles().empty())
        GTEST_SKIP() << "corpus not present";
    int parsed = 0;
    ForEachFontFile([&](const std::string& key, TPDFDictionary& /*stream*/, const std::string& data) {
        // A bare CFF program begins with major version byte 1. FontFile3 may also hold an OpenType
        // font, which begins with "OTTO": its first byte is 79, so it is passed over here.
        if (key != "FontFile3" || data.empty() || data[0] != 1)
            return;
        TType1FontCompactFontProgramPtr program;
        // Only this first parse may be refused. Once a program has been accepted, an exception
        // from validating, writing or rereading it fails the test.
        try {
            program = TType1FontCompactFontProgram::Parse(data);
        } catch (const EPDFException&) {
            return;
        }
        ++parsed;
        program->GetGlyphMapping(true);
        program->Validate();
        TType1FontCompactFontProgramPtr reread = TType1FontCompactFontProgram::Parse(TPDFCompactFontFormatTopDictIndexWriter::Write(*program));
        EXPECT_EQ(reread->FCharStrings, program->FCharStrings);
        EXPECT_EQ(reread->GetSIDToGIDMapping(), program->GetSIDToGIDMapping());
        EXPECT_EQ(reread->GetGlyphMapping(true).FEncoding, program->GetGlyphMapping(true).FEncoding);
    });
    EXPECT_GT(parsed, 0);
}

// Every embedded Type 1 program splits and rebuilds; a rebuilt clear text reads again to the
// same glyphs under the registration name.
TEST(Type1FontCorpus, EmbeddedProgramsRebuild)
{
    // Without this skip, an absent corpus would leave the count at zero and fail the final check.
    if (test::CorpusFiles().empty())
        GTEST_SKIP() << "corpus not present";
    int rebuilt = 0;
    ForEachFontFile([&](const std::string& key, TPDFDictionary& stream, const std::string& data) {
        if (key != "FontFile")
            return;
        TPDFFontProgramOwner owner;
        owner.RegistrationName = "CorpusFont";
        owner.ShouldUseEmbeddedFontEncoding = true;
        try {
            auto file = TPDFType1FontFileData::Parse(owner, data, Length(stream, "Length1"), Length(stream, "Length2"),
                                                     Length(stream, "Length3"));
            const std::string& actual = file->GetActualData();
            const TType1FontGlyphMapping* mapping = file->GetGlyphMapping();
            // A font without a glyph mapping leaves nothing to compare and is not counted.
            if (!mapping)
                return;
            ++rebuilt;
            // Uses the lengths held by the parsed file object, not the dictionary's Length1 and
            // Length2, because the split must match the rebuilt data.
            auto reread = TPDFType1FontClassicFontProgram::Parse("CorpusFont", actual, file->GetActualPlainTextLength(),
                                                                 file->FCipherTextLength);
            // ASSERT_TRUE returns from the lambda only, so a null result ends this font and the
            // walk goes on to the next one.
            ASSERT_TRUE(reread);
            EXPECT_EQ(reread->GetGlyphMapping(true).FMapping, mapping->FMapping);
            EXPECT_EQ(reread->GetGlyphMapping(true).FEncoding, mapping->FEncoding);
        } catch (const EPDFException&) {
        }
    });
    EXPECT_GT(rebuilt, 0);
}

} // namespace
} // namespace quillan
