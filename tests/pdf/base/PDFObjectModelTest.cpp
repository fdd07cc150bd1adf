/*
 * Checks the object model from ownership up to typed access. Tracked objects count their
 * destructions while arrays, dictionaries, a repository and counted pointers share and release
 * them. Most other tests parse a small dictionary from text and call typed getters on it, which
 * shows when a value is converted, replaced by a default, reported as an invalid marker or refused
 * with an exception. Streams take their filter chain from the same kind of dictionary, and
 * PopulateFilters must run before the chain is inspected or used.
 */
#include "pdf/base/PDFBase.h"
#include "pdf/base/PDFColor.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFNamedObjectDictionary.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/base/PDFStructureParser.h"
#include "pdf/common/PDFTransformationMatrix.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillan {
namespace {

// Counts destructions so that ownership can be observed.
class TTrackedObject : public TPDFBase {
public:
    explicit TTrackedObject(int& destroyed) : FDestroyed(destroyed) {}
    ~TTrackedObject() override { ++FDestroyed; }

private:
    // Refers to a counter local to the test, which must be declared before the objects and
    // containers so that it outlives them.
    int& FDestroyed;
};

// The parser is local, but the returned counted pointer keeps the dictionary alive after it is
// gone. Passing a repository lets the dictionary's getters resolve references such as 12 0 R.
TPDFPtr<TPDFDictionary> ParseDictionary(std::string_view text, TPDFCustomRepository* repository = nullptr)
{
    TPDFStructureParser parser(repository);
    return PDFCast<TPDFDictionary>(parser.ReadObject(text, 0));
}

TEST(ObjectModel, ObjectHeldByTwoContainersDiesWithTheLast)
{
    int destroyed = 0;
    auto* shared = new TTrackedObject(destroyed);
    // A new object starts with no owner; the first container that stores it takes the first
    // reference.
    EXPECT_EQ(shared->GetReferenceCount(), 0);
    auto first = MakePDF<TPDFArray>();
    auto second = MakePDF<TPDFArray>();
    first->Add(shared);
    second->Add(shared);
    EXPECT_EQ(shared->GetReferenceCount(), 2);
    // Dropping one array lowers the count from 2 to 1, so the object must survive until the second
    // array goes.
    first = nullptr;
    EXPECT_EQ(destroyed, 0);
    second = nullptr;
    EXPECT_EQ(destroyed, 1);

    // A fresh object nobody stored dies on its first release.
    PDFFreeObject(new TTrackedObject(destroyed));
    EXPECT_EQ(destroyed, 2);
    // Null must be accepted and do nothing.
    PDFFreeObject(nullptr);
}

TEST(ObjectModel, ChangeValueReplacesAndReleases)
{
    int destroyed = 0;
    TPDFPtr<TPDFBase> field;
    auto* a = new TTrackedObject(destroyed);
    // The result tells whether the field changed. Assigning the same object again returns false
    // and must leave the count at 1, or the object would leak.
    EXPECT_TRUE(PDFChangeValue(a, field));
    EXPECT_FALSE(PDFChangeValue(a, field));
    EXPECT_EQ(a->GetReferenceCount(), 1);
    // The field held the sole reference to the old object, so replacing it destroys that object at
    // once.
    EXPECT_TRUE(PDFChangeValue(new TTrackedObject(destroyed), field));
    EXPECT_EQ(destroyed, 1);

    // Storing the very object already under a key keeps it alive.
    TPDFDictionary dictionary;
    auto* value = new TTrackedObject(destroyed);
    dictionary.Add("K", value);
    dictionary.Add("K", value);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(dictionary.GetObject("K"), value);
    dictionary.Remove("K");
    // Counts the first field object and the dictionary value. The object still in the field dies
    // later, when the field leaves scope.
    EXPECT_EQ(destroyed, 2);
}

TEST(ObjectModel, RepositoryAddKeepsOrReplacesAsAsked)
{
    int destroyed = 0;
    auto repository = MakePDF<TPDFCustomRepository>();
    auto* first = new TTrackedObject(destroyed);
    // The last argument decides what happens when the number is taken: false keeps the present
    // object, true replaces it.
    EXPECT_TRUE(repository->Add(1, first, false));
    EXPECT_FALSE(repository->Add(1, new TTrackedObject(destroyed), false));
    EXPECT_EQ(destroyed, 1); // the refused object is released
    EXPECT_EQ(repository->GetObject(1).Get(), first);
    auto* second = new TTrackedObject(destroyed);
    EXPECT_TRUE(repository->Add(1, second, true));
    EXPECT_EQ(repository->GetObject(1).Get(), second);
    // The replaced object may still be held by plain pointers: it lives until the clear.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(repository->GetObject(2), nullptr);
    // A missing number gives the invalid marker, whereas an object of the wrong type, as under 3,
    // raises an error.
    EXPECT_EQ(repository->GetInteger(2), PDFInvalidValue);
    repository->Add(3, new TPDFName("x"), false);
    EXPECT_THROW(repository->GetInteger(3), EPDFConvertError);
    repository->Clear();
    // The refused object was counted earlier; the clear adds the replaced first object and the
    // second one, making three.
    EXPECT_EQ(destroyed, 3);
}

TEST(ObjectModel, ArrayIndexOutsideTheListIsAnError)
{
    TPDFArray array;
    array.Add(1);
    array.Add(2.5);
    array.Add("text");
    // Two integers add an indirect reference, object number and generation, not a number; it
    // prints as 7 0 R.
    array.Add(7, 0);
    EXPECT_EQ(test::Describe(&array), "[1 real 2.5 (text) 7 0 R]");
    // Four elements are stored, so valid indexes run from 0 to 3.
    EXPECT_THROW(array.Elements(4), EPDFIndexError);
    EXPECT_THROW(array.Elements(-1), EPDFIndexError);
}

TEST(Dictionary, NumberAndBooleanGettersConvertTheStoredValue)
{
    auto dictionary = ParseDictionary("<</I 7 /R 2.5 /R2 3.5 /Neg -2.5 /S (12) /N /8 /B true /Z null /Word (abc) /A [1]>>");
    struct TCase {
        const char* Key;
        int32_t Integer;
        double Real;
    };
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Strings and
    // names holding digits are converted. A stored null reads as 0; the default 99 is used just
    // for the missing key.
    const std::vector<TCase> cases = {
        {"I", 7, 7}, {"R", 2, 2.5}, {"R2", 4, 3.5}, {"Neg", -2, -2.5}, {"S", 12, 12}, {"N", 8, 8}, {"Z", 0, 0},
        {"Missing", 99, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(dictionary->GetInteger(c.Key, 99), c.Integer);
        EXPECT_DOUBLE_EQ(dictionary->GetDouble(c.Key, 99), c.Real);
    }
    EXPECT_TRUE(dictionary->GetBoolean("B", false));
    // A nonzero number reads as true.
    EXPECT_TRUE(dictionary->GetBoolean("I", false));
    EXPECT_FALSE(dictionary->GetBoolean("Missing", false));
    // A value that is present but cannot be converted raises an error instead of quietly giving
    // the default.
    EXPECT_THROW(dictionary->GetInteger("Word", 0), EPDFConvertError);
    EXPECT_THROW(dictionary->GetInteger("A", 0), EPDFConvertError);
    // Here the second argument is another key to try, not a default. If both keys are missing the
    // result is the invalid marker.
    EXPECT_EQ(dictionary->GetInteger("Missing", "I"), 7);
    EXPECT_EQ(dictionary->GetInteger("Missing", "Other"), PDFInvalidValue);
}

TEST(Dictionary, ArrayGetters)
{
    auto dictionary = ParseDictionary("<</D [1 2.5 /x] /Other [3] /Rect3 [1 2 3] /Rect [0 792 612 0] /Raw 5>>");
    std::vector<double> values = dictionary->GetDoubleArray("D");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2.5);
    // The name /x becomes the invalid marker instead of being dropped, so later numbers would keep
    // their positions.
    EXPECT_EQ(values[2], PDFInvalidValue);
    EXPECT_TRUE(dictionary->GetDoubleArray("Missing").empty());
    // For a missing key this getter returns null where GetDoubleArray returns an empty list, so
    // callers must test the pointer.
    EXPECT_EQ(dictionary->CreateNumericList("Missing"), nullptr);
    EXPECT_EQ(dictionary->CreateNumericList("D")->size(), 3u);
    EXPECT_EQ(dictionary->GetArray("Missing", "Other")->Count(), 1);
    // A value that is no array gives null here, while GetRectangle below raises an error for the
    // same key.
    EXPECT_EQ(dictionary->GetArray("Raw"), nullptr);

    EXPECT_TRUE(dictionary->GetRectangle("Rect3").IsEmpty());
    // The corners are stored top first, as 0 792 612 0, and come back ordered with Bottom 0 and
    // Top 792.
    TRectF rect = dictionary->GetRectangle("Rect");
    EXPECT_EQ(rect.Left, 0);
    EXPECT_EQ(rect.Bottom, 0);
    EXPECT_EQ(rect.Right, 612);
    EXPECT_EQ(rect.Top, 792);
    EXPECT_THROW(dictionary->GetRectangle("Raw"), EPDFConvertError);
    TRectF fallback{1, 2, 3, 4};
    EXPECT_EQ(dictionary->GetRectangle("Missing", fallback), fallback);
}

TEST(Dictionary, StringGetters)
{
    auto dictionary = ParseDictionary(
        "<</Name /Caf#e9 /Latin (Caf\\351) /Doc (\\204) /Wide <FEFF00E9> /Date (D:20200102) /Bad (D:20201332) /Num 3>>");
    // GetBytes returns raw bytes: #e9 becomes the single byte E9, with no conversion to UTF-8.
    EXPECT_EQ(dictionary->GetBytes("Name"), "Caf\xE9");
    EXPECT_EQ(dictionary->GetString("Latin"), "Caf\xC3\xA9");
    EXPECT_EQ(dictionary->GetString("Missing", "default"), "default");
    // The leading FEFF marks the string as big-endian UTF-16, so 00E9 becomes the two UTF-8 bytes
    // C3 A9.
    EXPECT_EQ(dictionary->GetTextString("Wide"), "\xC3\xA9");
    EXPECT_EQ(dictionary->GetTextString("Doc"), "\xE2\x80\x94"); // PDFDocEncoding em dash
    // Dates are day counts from 30 December 1899, which puts 2 January 2020 at 43832.
    EXPECT_DOUBLE_EQ(dictionary->GetDate("Date"), 43832);
    // Month 13 and day 32 give the invalid date, the same result as a missing key, not an error.
    EXPECT_EQ(dictionary->GetDate("Bad"), PDFInvalidDate);
    EXPECT_EQ(dictionary->GetDate("Missing"), PDFInvalidDate);
    EXPECT_EQ(dictionary->GetBytes("Missing"), "");
    EXPECT_THROW(dictionary->GetBytes("Num"), EPDFConvertError);
}

TEST(ReaderDictionary, GettersFollowReferencesAndTryGetDoesNot)
{
    auto repository = MakePDF<TPDFCustomRepository>();
    repository->Add(12, ParseDictionary("<</Inner 5>>"), false);
    repository->Add(13, new TPDFInteger(42), false);
    auto dictionary = ParseDictionary("<</D 12 0 R /N 13 0 R /Dangling 99 0 R /Direct <<>> /Color [2 0.5 -1]>>",
                                      repository.Get());
    // Parsing with a repository must produce the reader class; the plain dictionary cannot follow
    // references.
    auto* reader = dynamic_cast<TPDFReaderDictionary*>(dictionary.Get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetDictionary("D")->GetInteger("Inner", 0), 5);
    EXPECT_EQ(reader->GetInteger("N", 0), 42);
    // A reference to an object the repository lacks acts like a missing value, so the integer
    // getter falls back to its default.
    EXPECT_EQ(reader->GetObject("Dangling"), nullptr);
    EXPECT_EQ(reader->GetInteger("Dangling", 8), 8);

    TPDFBase* stored = nullptr;
    // The Try getters hand out what is stored, here the reference itself and not dictionary 12.
    EXPECT_TRUE(reader->TryGetObject("D", stored));
    EXPECT_EQ(stored->GetObjectType(), otIndirectReference);
    int32_t number = 0;
    EXPECT_TRUE(reader->TryGetReference("N", number));
    EXPECT_EQ(number, 13);
    EXPECT_FALSE(reader->TryGetReference("Missing", number));
    TPDFArray* array = nullptr;
    // True says that the key exists, not that it holds an array. The stored value is a reference,
    // so the pointer stays null and callers must check both.
    EXPECT_TRUE(reader->TryGetArray("D", array));
    EXPECT_EQ(array, nullptr);

    EXPECT_EQ(reader->GetObjectNumber("D"), 12);
    EXPECT_EQ(reader->GetObjectNumber("Direct"), PDFInvalidValue);
    EXPECT_EQ(reader->GetObjectNumber("Missing"), PDFInvalidValue);

    TPDFPtr<TPDFColor> color = reader->GetColor("Color");
    ASSERT_NE(color, nullptr);
    // Components are limited to the range 0 to 1: 2 becomes 1 and -1 becomes 0.
    EXPECT_EQ(color->FComponents, (std::vector<double>{1, 0.5, 0}));
}

TEST(Stream, FiltersComeFromFilterAndDecodeParms)
{
    struct TCase {
        std::string Dictionary;
        std::vector<std::string> Filters;
    };
    // Filter order follows the array, and abbreviations resolve to full names. An unknown name
    // still takes a place in the chain, as a filter with an empty name, while a number under
    // /Filter gives no filter.
    const std::vector<TCase> cases = {
        {"<<>>", {}},
        {"<</Filter /FlateDecode>>", {"FlateDecode"}},
        {"<</Filter /AHx>>", {"ASCIIHexDecode"}},
        {"<</Filter [/A85 /Fl]>>", {"ASCII85Decode", "FlateDecode"}},
        {"<</Filter /NoSuchFilter>>", {""}},
        {"<</Filter 5>>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dictionary);
        auto stream = MakePDF<TPDFStream>(ParseDictionary(c.Dictionary).Get());
        stream->PopulateFilters();
        std::vector<std::string> names;
        for (const auto& filter : stream->GetFilters())
            names.emplace_back(filter->GetName());
        EXPECT_EQ(names, c.Filters);
    }
}

TEST(Stream, DecodeParmsOfAFilterArrayApplyByPosition)
{
    // Row data with the PNG Up predictor over 2 columns: the second row adds the first.
    const std::string rows = std::string("\x02\x01\x02\x02\x01\x01", 6);
    struct TCase {
        std::string Parameters;
        std::string Expected;
    };
    // The null belongs to /AHx and the dictionary to /Fl. Each row starts with the type byte 2,
    // which is removed: 1 2 stays as it is, and 1 1 plus the row above gives 2 3. Without a
    // predictor the six bytes come out unchanged, type bytes included.
    const std::vector<TCase> cases = {
        {"/DecodeParms [null <</Predictor 12 /Columns 2>>]", std::string("\x01\x02\x02\x03", 4)},
        // A single dictionary is not used for a filter array.
        {"/DecodeParms <</Predictor 12 /Columns 2>>", rows},
        {"/DecodeParms []", rows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Parameters);
        std::string hex;
        // The chain undoes hex first and Flate second, so the test data are deflated and then
        // written as hex. The unsigned type keeps the shift and the digit index from going
        // negative.
        for (unsigned char byte : test::Deflate(rows)) {
            static const char Digits[] = "0123456789ABCDEF";
            hex += Digits[byte >> 4];
            hex += Digits[byte & 15];
        }
        auto stream = MakePDF<TPDFStream>(ParseDictionary("<</Filter [/AHx /Fl] " + c.Parameters + ">>").Get(), hex + ">");
        stream->PopulateFilters();
        EXPECT_EQ(stream->GetUncompressedData(), c.Expected);
    }
}

TEST(Utils, ConversionsAndMatrices)
{
    TPDFInteger integer(3);
    TPDFName name("x");
    EXPECT_EQ(TPDFUtils::ConvertToDouble(&integer), 3);
    // An unsuitable object or null gives an invalid marker here, not an exception.
    EXPECT_EQ(TPDFUtils::ConvertToDouble(&name), PDFInvalidValue);
    EXPECT_EQ(TPDFUtils::ConvertToDouble(nullptr), PDFInvalidValue);
    TPDFNull null;
    EXPECT_EQ(TPDFUtils::ConvertToSingle(&null), PDFInvalidSingle);
    EXPECT_EQ(TPDFUtils::RoundToInteger(2.5), 2);
    EXPECT_EQ(TPDFUtils::RoundToInteger(3.5), 4);
    // Values outside the 32-bit range stop at its limit instead of wrapping.
    EXPECT_EQ(TPDFUtils::RoundToInteger(1e30), 2147483647);

    auto matrix = ParseDictionary("<</M [2 0 0 3 10 20] /Short [1 2]>>");
    TPDFTransformationMatrix m = TPDFUtils::ArrayToMatrix(matrix->GetArray("M"));
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.d, 3);
    EXPECT_EQ(m.f, 20);
    // No array at all gives the default matrix, but an array of the wrong length is an error.
    EXPECT_EQ(TPDFUtils::ArrayToMatrix(nullptr), TPDFTransformationMatrix());
    try {
        TPDFUtils::ArrayToMatrix(matrix->GetArray("Short"));
        ADD_FAILURE() << "no error";
    } catch (const EPDFException& error) {
        EXPECT_STREQ(error.what(), "Incorrect matrix array size");
    }
    // The second argument is the index of X, so elements 4 and 5 supply 10 and 20.
    TPointF point = TPDFUtils::ArrayToPointF(matrix->GetArray("M"), 4);
    EXPECT_EQ(point.X, 10);
    EXPECT_EQ(point.Y, 20);
}

} // namespace
} // namespace quillan

namespace quillan {
namespace {

// The number moves on with each call: F0 is taken, so F1 comes first, then F2 is taken and F3
// follows. With no target there is nothing to check against, yet the count still continues to F4.
TEST(NamedObjectDictionary, SkipsNamesTheTargetHolds)
{
    TPDFDictionary fonts;
    fonts.Add("F0", 1);
    fonts.Add("F2", 1);
    TPDFNamedObjectDictionary names("F");
    EXPECT_EQ(names.GetNewName(&fonts), "F1");
    EXPECT_EQ(names.GetNewName(&fonts), "F3");
    EXPECT_EQ(names.GetNewName(nullptr), "F4");
}

} // namespace
} // namespace quillan
