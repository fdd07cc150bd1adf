/*
 * Checks PDF encryption in three layers, so that a failure points at the lowest layer that broke.
 * Hash and RC4 functions are compared with known digests and cipher texts, then hand-written
 * encryption dictionaries are parsed and passed to TPDFEncryptionInfo::Create, and last whole
 * files encrypted by qpdf are opened and read. The file tests follow one order: take a file from
 * Fixture or RunQpdf, build a TOpenedDocument, call CheckPassword with a TScriptedUser, call
 * Install, then read Content and Title. They skip themselves where qpdf is not installed. The
 * fixtures are cached and shared between tests, while every TOpenedDocument works on its own copy
 * of the bytes.
 */
#include "pdf/base/PDFBase.h"
#include "pdf/base/PDFDocumentParser.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFEncryption.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFRC4.h"
#include "pdf/base/PDFSHA2.h"
#include "pdf/base/PDFStructureParser.h"
#include "support/PDFQpdf.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillan {
namespace {

using test::TPDFTestFile;

// The cast to uint8_t matters where char is signed: byte 0xBA would be -70, and shifting or
// masking it as a negative number would index outside the digits. As 186 it gives 11 and 10, hence
// "ba".
std::string ToHex(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (char c : bytes) {
        hex += digits[static_cast<uint8_t>(c) >> 4];
        hex += digits[static_cast<uint8_t>(c) & 15];
    }
    return hex;
}

// Reads two digits per byte, so "0102030405" becomes five bytes. The test i + 1 < size leaves out
// an odd last digit and also copes with an empty string, where size - 1 would wrap around. A pair
// that does not start with a hex digit makes std::stoi throw.
std::string FromHex(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The primitives against their published vectors.

TEST(SHA2Test, MatchesPublishedVectors)
{
    // One million bytes are exactly 15625 SHA-256 blocks of 64, so the padding needs a block of
    // its own. For SHA-512, with blocks of 128, the same input ends half way through a block.
    const std::string million(1000000, 'a');
    // These 56 bytes fit in one 64-byte block, but the padding byte and the 8-byte length do not
    // (56 + 1 + 8 = 65), which forces a second block. The 112 bytes of twoBlocks512 do the same to
    // a 128-byte block with its 16-byte length.
    const std::string twoBlocks256 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string twoBlocks512 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
                                     "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
    struct TCase {
        const char* Name;
        std::string (*Hash)(std::string_view);
        // A reference, to avoid copying the million bytes into each row. The strings must
        // therefore be named variables that outlive the table; a literal written in a row would
        // bind to a temporary that dies once the table is built.
        const std::string& Input;
        const char* Expected;
    };
    const std::string empty;
    const std::string abc = "abc";
    const std::vector<TCase> cases = {
        {"SHA-256 empty", TPDFSHA2::SHA256, empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"SHA-256 abc", TPDFSHA2::SHA256, abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"SHA-256 448 bits", TPDFSHA2::SHA256, twoBlocks256,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"SHA-256 million a", TPDFSHA2::SHA256, million,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"SHA-384 empty", TPDFSHA2::SHA384, empty,
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {"SHA-384 abc", TPDFSHA2::SHA384, abc,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"SHA-384 896 bits", TPDFSHA2::SHA384, twoBlocks512,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {"SHA-512 empty", TPDFSHA2::SHA512, empty,
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"SHA-512 abc", TPDFSHA2::SHA512, abc,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"SHA-512 896 bits", TPDFSHA2::SHA512, twoBlocks512,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {"SHA-512 million a", TPDFSHA2::SHA512, million,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
         "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ToHex(c.Hash(c.Input)), c.Expected);
    }
}

// RC4 combines the key stream with the data by XOR, so a plain text of zeros returns the key
// stream itself. The other rows use short texts whose lengths differ from the key's.
TEST(RC4Test, MatchesPublishedVectors)
{
    struct TCase {
        std::string Key;
        std::string Plain;
        const char* Expected;
    };
    const std::vector<TCase> cases = {
        // RFC 6229, key streams at offsets 0 and 16 (the plain text is zeros).
        {FromHex("0102030405"), std::string(32, '\0'),
         "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {FromHex("0102030405060708090a0b0c0d0e0f10"), std::string(32, '\0'),
         "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Plain);
        EXPECT_EQ(ToHex(TPDFRC4::Apply(c.Key, c.Plain)), c.Expected);
    }
    // The RC4 key schedule takes key bytes modulo the key length, which has no meaning for a
    // length of zero, so an exception is expected instead of output.
    EXPECT_THROW(TPDFRC4::Apply("", "data"), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// Encryption dictionaries written by hand.

TPDFPtr<TPDFDictionary> ParseDictionary(const std::string& text)
{
    // The texts passed in hold direct objects only, none of the form "4 0 R", so the parser gets
    // null as its first argument and has nothing to look up elsewhere.
    TPDFStructureParser parser(nullptr);
    return PDFCast<TPDFDictionary>(parser.ReadObject(text, 0));
}

// Runs the action and names what came of it: "ok", "abort", or the encryption error's text.
template <typename F>
std::string Outcome(F&& action)
{
    // An exception of any other type is not translated. It leaves the helper and fails the test,
    // so an unexpected error cannot pass for one of the named outcomes.
    try {
        action();
        return "ok";
    } catch (const EPDFAbortException&) {
        return "abort";
    } catch (const EPDFEncryptionException& error) {
        return error.what();
    }
}

// Builds a PDF hex string with two digits per byte and room for the brackets: 32 bytes give 66
// characters. The first and last digits are then overwritten by the brackets, which keeps the byte
// count exact. A digit of '1' gives bytes of 0x11.
std::string HexString(size_t bytes, char digit = '0')
{
    std::string text(bytes * 2 + 2, digit);
    text.front() = '<';
    text.back() = '>';
    return text;
}

TEST(EncryptionTest, ReportsUnsupportedAndMalformedDictionaries)
{
    // The password entries are 32 bytes long up to revision 4 and 48 bytes from revision 5 on,
    // where the UE, OE and Perms entries join them. A row has to pair its revision with the right
    // set, or it would fail for its length and not for the entry under test.
    const std::string u32 = " /U " + HexString(32) + " /O " + HexString(32);
    const std::string u48 = " /U " + HexString(48) + " /O " + HexString(48) + " /UE " + HexString(32) + " /OE " +
                            HexString(32) + " /Perms " + HexString(16);
    // Ends in the middle of the CFM name on purpose: each row appends the method, an optional
    // Length, and ">> >>" to close both the filter and the CF dictionary.
    const std::string stdcf = " /StmF /StdCF /StrF /StdCF /CF <</StdCF <</CFM /";
    struct TCase {
        std::string Dictionary;
        std::string Expected;
    };
    // The accepted rows carry zero-filled password entries, so Create judges the form of the
    // dictionary and leaves passwords to CheckPassword. The key length rows probe both limits: 41
    // is not a multiple of 8, 136 is above 128, and the last two catch huge and negative numbers.
    // U is tried at 31 and 33 bytes around the exact 32.
    const std::vector<TCase> cases = {
        {"/Filter /Standard /V 1 /R 2 /P -4" + u32, "ok"},
        {"/V 2 /R 3 /Length 128 /P -4" + u32, "ok"},
        {"/Filter /Standard /V 4 /R 4 /P -4" + stdcf + "V2 /Length 16>> >>" + u32, "ok"},
        {"/Filter /Standard /V 4 /R 4 /P -4" + stdcf + "None>> >>" + u32, "ok"},
        {"/Filter /Standard /V 5 /R 6 /P -4" + stdcf + "AESV3 /Length 32>> >>" + u48, "ok"},
        {"/Filter /Standard /V 3 /R 3 /P -4" + u32, "The document is encrypted with an unsupported method (V 3)."},
        {"/Filter /Standard /V 0 /R 2 /P -4" + u32, "The document is encrypted with an unsupported method (V 0)."},
        {"/Filter /Standard /V 6 /R 7 /P -4" + u48, "The document is encrypted with an unsupported method (V 6)."},
        {"/Filter /Standard /R 2 /P -4" + u32, "The document is encrypted with an unsupported method (V missing)."},
        {"/Filter /Adobe.PubSec /V 1 /R 2" + u32,
         "The document is encrypted with an unsupported security handler (Filter Adobe.PubSec)."},
        {"/Filter /Standard /V 2 /R 5 /Length 128" + u32,
         "The document is encrypted with an unsupported revision of the standard security handler (R 5)."},
        {"/Filter /Standard /V 5 /R 7" + stdcf + "AESV3>> >>" + u48,
         "The document is encrypted with an unsupported revision of the standard security handler (R 7)."},
        {"/Filter /Standard /V 4 /R 4" + stdcf + "AESV3>> >>" + u32,
         "The document is encrypted with an unsupported crypt filter method (CFM AESV3)."},
        {"/Filter /Standard /V 4 /R 4" + stdcf + "Magic>> >>" + u32,
         "The document is encrypted with an unsupported crypt filter method (CFM Magic)."},
        {"/Filter /Standard /V 4 /R 4 /StmF /MyCF /StrF /MyCF /CF <</MyCF <</CFM /V2>> >>" + u32,
         "The document is encrypted with an unsupported crypt filter (MyCF)."},
        // Malformed entries are format errors.
        {"/Filter /Standard /V 2 /R 3 /Length 128 /U " + HexString(31) + " /O " + HexString(32), "abort"},
        {"/Filter /Standard /V 2 /R 3 /Length 128 /U " + HexString(33) + " /O " + HexString(32), "abort"},
        {"/Filter /Standard /V 1 /R 2 /U " + HexString(31) + " /O " + HexString(32), "abort"},
        {"/Filter /Standard /V 1 /R 2 /U " + HexString(32) + " /O " + HexString(127), "abort"},
        {"/Filter /Standard /V 2 /R 3 /Length 41" + u32, "abort"},
        {"/Filter /Standard /V 2 /R 3 /Length 136" + u32, "abort"},
        {"/Filter /Standard /V 2 /R 3 /Length 2147483647" + u32, "abort"},
        {"/Filter /Standard /V 2 /R 3 /Length -128" + u32, "abort"},
        {"/Filter /Standard /V 4 /R 4" + stdcf + "V2 /Length 17>> >>" + u32, "abort"},
        {"/Filter /Standard /V 4 /R 4" + stdcf + "V2 /Length 256>> >>" + u32, "abort"},
        {"/Filter /Standard /V 5 /R 6" + stdcf + "AESV3>> >> /U " + HexString(40) + " /O " + HexString(48), "abort"},
        {"/Filter /Standard /V /Two /R 3" + u32, "abort"},
        {"/Filter /Standard /V 2 /R 3 /Length 128 /U 12 /O 13", "abort"},
        {"/Filter 7 /V 2 /R 3" + u32, "abort"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Dictionary);
        // The assertion stops the test if the text does not parse, so a typing error in a row is
        // not mistaken for a verdict of Create.
        auto dictionary = ParseDictionary("<<" + c.Dictionary + ">>");
        ASSERT_TRUE(dictionary);
        EXPECT_EQ(Outcome([&] { TPDFEncryptionInfo::Create(dictionary.Get(), "id"); }), c.Expected);
    }
    EXPECT_EQ(Outcome([] { TPDFEncryptionInfo::Create(nullptr, "id"); }), "abort");
}

// Revision 2 looks at the print and copy bits alone. Revision 3 wants two bits for each right:
// print together with full-quality print, and copy together with accessibility. That is why Print
// | Copy grants both rights in revision 2 and neither in revision 3. Revision 1 is granted
// nothing, even with every bit set.
TEST(EncryptionTest, PermissionsFollowTheRevisionsBits)
{
    // Bits counted from 0: 2 print, 4 copy, 9 extract for accessibility, 11 full-quality print.
    constexpr uint32_t Print = 1u << 2, Copy = 1u << 4, Accessibility = 1u << 9, FullPrint = 1u << 11;
    // Sets bits 6, 7 and 12 to 31 and leaves clear the four bits under test, so each row states
    // exactly which rights it adds.
    constexpr uint32_t Reserved = 0xFFFFF0C0u;
    struct TCase {
        int Revision;
        uint32_t P;
        bool Printing;
        bool Extraction;
    };
    const std::vector<TCase> cases = {
        {2, Reserved | Print | Copy, true, true},
        {2, Reserved | FullPrint | Accessibility, false, false},
        {3, Reserved | Print | FullPrint | Copy | Accessibility, true, true},
        {3, Reserved | Print | Copy, false, false},             // printing at low quality only
        {3, Reserved | FullPrint | Copy | Accessibility, false, true}, // no printing at all
        {3, Reserved | Print | FullPrint | Accessibility, true, false},
        {1, 0xFFFFFFFFu, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "R " << c.Revision << " P " << std::hex << c.P);
        // P is written as a signed 32-bit number, the way PDF stores it: Reserved | Print | Copy
        // is 0xFFFFF0D4 and appears as -3884. Revision 3 is paired with V 2 and a 128-bit key, the
        // other revisions with V 1.
        std::string text = "<</Filter /Standard /V " + std::string(c.Revision == 3 ? "2 /Length 128" : "1") +
                           " /R " + std::to_string(c.Revision) + " /P " +
                           std::to_string(static_cast<int32_t>(c.P)) + " /U " + HexString(32) + " /O " +
                           HexString(32) + ">>";
        // The parsed dictionary is a temporary that is released at the end of this statement,
        // while info is queried below. Create must therefore copy what it needs or hold its own
        // reference.
        auto info = TPDFEncryptionInfo::Create(ParseDictionary(text).Get(), "id");
        EXPECT_EQ(info->GetAllowPrinting(), c.Printing);
        EXPECT_EQ(info->GetAllowContentExtraction(), c.Extraction);
    }
}

TEST(EncryptionTest, PasswordForEmbeddedFilesOnlyDoesNotBlockOpening)
{
    // The filler in U and O matches no password, the empty one included, so a document that does
    // need a password has to reach the prompt.
    const std::string entries = " /U " + HexString(48, '1') + " /O " + HexString(48, '2') + " /UE " + HexString(32) +
                                " /OE " + HexString(32) + " /Perms " + HexString(16);
    struct TCase {
        std::string Filters;
        bool Opens;
    };
    // Two conditions must hold together for opening without a password: streams and strings use
    // Identity, and the remaining filter asks for authentication at EFOpen. The second row breaks
    // the latter with DocOpen, the third breaks the former by using StdCF for streams and strings.
    const std::vector<TCase> cases = {
        {"/StmF /Identity /StrF /Identity /EFF /StdCF /CF <</StdCF <</AuthEvent /EFOpen /CFM /AESV3>> >>", true},
        {"/StmF /Identity /StrF /Identity /CF <</StdCF <</AuthEvent /DocOpen /CFM /AESV3>> >>", false},
        {"/StmF /StdCF /StrF /StdCF /CF <</StdCF <</AuthEvent /EFOpen /CFM /AESV3>> >>", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filters);
        auto info = TPDFEncryptionInfo::Create(
            ParseDictionary("<</Filter /Standard /V 5 /R 6 /P -4 " + c.Filters + entries + ">>").Get(), "id");
        int asked = 0;
        // The callback counts the prompt and cancels at once. A cancelled prompt yields false
        // without an exception and is not repeated, so one question is expected although three
        // attempts are allowed.
        bool opened = info->CheckPassword(3, [&](std::string&) {
            ++asked;
            return false;
        });
        EXPECT_EQ(opened, c.Opens);
        EXPECT_EQ(asked, c.Opens ? 0 : 1);
        if (opened) {
            // With Identity in force the data must come back unchanged, although no password was
            // given and no key could be derived.
            EXPECT_EQ(info->Decrypt("plain text", 4), "plain text");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Files encrypted by qpdf at test time.

const std::string ContentText = "BT /F1 12 Tf 20 100 Td (Quillan keeps this secret) Tj ET\n";
// Written as it stands between parentheses in a PDF string by the documents below, so it must not
// contain a backslash or an unbalanced parenthesis.
const std::string TitleText = "Encrypted title";

// The smallest document that offers both things to decrypt: a compressed stream in object 4 and a
// string in the Info dictionary, object 5.
std::string PlainDocument()
{
    TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R] /Count 1>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R>>");
    file.AddFlateStream(4, "<<>>", ContentText);
    file.AddObject(5, "<</Title (" + TitleText + ") /Producer (Quillan tests)>>");
    // Size is the highest object number plus one, so it has to grow with each object added above.
    file.AddXrefTable("/Size 6 /Root 1 0 R /Info 5 0 R");
    return file.Data();
}

// Encrypts anew on every call, which gives fresh salts. An empty result means that qpdf produced
// no file, and callers assert on that before they parse it.
std::string RunQpdf(const std::vector<std::string>& options)
{
    return test::RunQpdf(PlainDocument(), options);
}

// Each value needs a row in the options table of Fixture, because options.at throws
// std::out_of_range for one without. The enum is unscoped, so that traces can print it as a
// number.
enum TFixture { fxRC4v40, fxRC4v128LowPrint, fxAES128, fxRC4v4ClearMetadata, fxAES256, fxAES256R5 };

// Each encrypted file is made once per test run.
const std::string& Fixture(TFixture kind)
{
    // After --encrypt come the user password, the owner password, the key length and the
    // restrictions, closed by "--". RC4 and revision 5 need --allow-weak-crypto, or qpdf refuses
    // to write them. The first AES-256 password is UTF-8 with a two-byte first character, which
    // checks that the bytes pass through unchanged.
    static const std::map<TFixture, std::vector<std::string>> options = {
        {fxRC4v40, {"--allow-weak-crypto", "--encrypt", "user", "owner", "40", "--print=n", "--extract=n", "--"}},
        {fxRC4v128LowPrint, {"--allow-weak-crypto", "--encrypt", "", "owner", "128", "--use-aes=n", "--print=low", "--"}},
        {fxAES128, {"--encrypt", "user", "owner", "128", "--use-aes=y", "--"}},
        {fxRC4v4ClearMetadata,
         {"--allow-weak-crypto", "--encrypt", "user", "owner", "128", "--use-aes=n", "--force-V4", "--cleartext-metadata",
          "--"}},
        {fxAES256, {"--object-streams=generate", "--encrypt", "\xC3\xBCser", "owner", "256", "--print=none", "--"}},
        {fxAES256R5, {"--allow-weak-crypto", "--encrypt", "user", "owner", "256", "--force-R5", "--"}},
    };
    // Inserting into a std::map does not move existing entries, so a returned reference stays
    // valid while other fixtures are made. An empty result is cached as well, so a failed qpdf run
    // is not repeated.
    static std::map<TFixture, std::string> cache;
    auto found = cache.find(kind);
    if (found == cache.end())
        found = cache.emplace(kind, RunQpdf(options.at(kind))).first;
    return found->second;
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test would run on. It belongs before the first use of
// Fixture or RunQpdf.
#define REQUIRE_QPDF()                                   \
    do {                                                 \
        if (!test::QpdfPath())                                 \
            GTEST_SKIP() << "qpdf is not installed";     \
    } while (false)

// A document opened as the loader opens it, up to the password.
struct TOpenedDocument {
    // Declared first, so it is created before the other two members and destroyed after them; both
    // are read through its parser.
    TPDFPtr<TPDFDocumentRepository> Repository;
    TPDFPtr<TPDFReaderDictionary> Trailer;
    TPDFPtr<TPDFEncryptionInfo> Info;

    // Takes the file by value, so a cached fixture is copied and stays intact for later tests.
    explicit TOpenedDocument(std::string file) : Repository(MakePDF<TPDFDocumentRepository>(std::move(file)))
    {
        TPDFDocumentParser& parser = Repository->GetParser();
        parser.ReadVersion();
        parser.SaveStartPosition();
        Trailer = parser.ReadCrossReferenceChain();
        if (!Trailer)
            throw std::runtime_error("no trailer");
        // The first ID string goes into the key derivation up to revision 4, so it must be handed
        // over byte for byte. It stays empty if the trailer has no ID array or an empty one.
        std::string id;
        if (TPDFArray* ids = Trailer->GetArray("ID"); ids && ids->Count() > 0)
            id = static_cast<TPDFString*>(ids->Elements(0))->FValue;
        Info = TPDFEncryptionInfo::Create(Trailer->GetDictionary("Encrypt"), id);
    }

    // Call it after CheckPassword has succeeded and before Content or Title, since this is what
    // hands the encryption info to the repository the objects are read through.
    void Install() { Repository->SetEncryptionInfo(Info.Get()); }

    // Walks from the trailer to Root, Pages, the first kid and its Contents. The casts and the
    // single step down rely on the flat page tree these tests build, with one kid stored as a
    // reference.
    std::string Content() const
    {
        TPDFReaderDictionary* pages = Trailer->GetDictionary("Root")->GetDictionary("Pages");
        auto* kid = static_cast<TPDFReference*>(pages->GetArray("Kids")->Elements(0));
        TPDFPtr<TPDFDictionary> page = Repository->GetDictionary(kid->FNumber);
        TPDFStream* contents = page->GetStream("Contents");
        return contents ? contents->GetUncompressedData() : std::string();
    }

    std::string Title() const { return Trailer->GetDictionary("Info")->GetBytes("Title"); }
};

// Answers the prompts from a script; once the script is exhausted it cancels.
struct TScriptedUser {
    std::vector<std::string> Answers;
    // Counts prompts, not answers: the cancelled one is included, so an empty script that is asked
    // once ends at 1. It also serves as the index of the next answer.
    size_t Asked = 0;

    // The callback captures this, so the TScriptedUser must outlive every use of it; the tests
    // keep it in a named variable for that reason.
    TPDFPasswordCallback Callback()
    {
        return [this](std::string& password) {
            if (Asked >= Answers.size()) {
                ++Asked;
                return false;
            }
            password = Answers[Asked++];
            return true;
        };
    }
};

TEST(EncryptionFileTest, DecryptsStreamsAndStringsWithEachPassword)
{
    REQUIRE_QPDF();
    struct TCase {
        const char* Name;
        TFixture Kind;
        int Revision;
        std::vector<std::string> Answers;
        size_t Prompts;
        bool Printing;
        bool Extraction;
        // The number of attempts passed to CheckPassword. Zero means no limit, which the row with
        // five answers shows: its right password comes after four wrong ones.
        int Limit = 3;
    };
    // An empty user password is tried before asking, hence zero prompts in the third row. That
    // file allows low-quality printing, which counts as no printing. The owner password lifts the
    // restrictions of the 40-bit file, while the AES-256 file keeps its ban on printing even for
    // the owner.
    const std::vector<TCase> cases = {
        {"RC4 40-bit, user", fxRC4v40, 2, {"user"}, 1, false, false},
        {"RC4 40-bit, owner grants everything", fxRC4v40, 2, {"owner"}, 1, true, true},
        {"RC4 128-bit, empty user password, low-quality printing", fxRC4v128LowPrint, 3, {}, 0, false, true},
        {"AES-128, a wrong answer first", fxAES128, 4, {"guess", "user"}, 2, true, true},
        {"AES-128, owner", fxAES128, 4, {"owner"}, 1, true, true},
        {"AES-128, no limit on attempts", fxAES128, 4, {"a", "b", "c", "d", "user"}, 5, true, true, 0},
        {"V 4 RC4 with clear metadata", fxRC4v4ClearMetadata, 4, {"user"}, 1, true, true},
        {"AES-256, UTF-8 user password, object streams", fxAES256, 6, {"\xC3\xBCser"}, 1, false, true},
        {"AES-256, owner keeps the restrictions", fxAES256, 6, {"owner"}, 1, false, true},
        {"AES-256 revision 5", fxAES256R5, 5, {"user"}, 1, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string& file = Fixture(c.Kind);
        // Checked before the document is opened, so that a failed qpdf run is reported as such and
        // not as a parser error.
        ASSERT_FALSE(file.empty()) << "qpdf could not make the file";
        TOpenedDocument document(file);
        EXPECT_EQ(document.Info->GetAlgorithm().GetSecurityHandlerRevision(), c.Revision);
        TScriptedUser user{c.Answers};
        ASSERT_TRUE(document.Info->CheckPassword(c.Limit, user.Callback()));
        EXPECT_EQ(user.Asked, c.Prompts);
        document.Install();
        EXPECT_EQ(document.Content(), ContentText);
        EXPECT_EQ(document.Title(), TitleText);
        // Rights are read after the password check because they can depend on which password
        // matched, as the two RC4 40-bit rows show.
        EXPECT_EQ(document.Info->GetAllowPrinting(), c.Printing);
        EXPECT_EQ(document.Info->GetAllowContentExtraction(), c.Extraction);
    }
}

// The revision 6 hash runs a data-dependent number of rounds, so a mistake in when it stops
// shows only for some salts: every one of many freshly salted files must open with both
// passwords.
TEST(EncryptionFileTest, EveryFreshlySaltedAES256FileOpens)
{
    REQUIRE_QPDF();
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        // Calls RunQpdf directly, since Fixture would return the same cached file, with the same
        // salts, in every round.
        const std::string file = RunQpdf({"--encrypt", "user", "owner", "256", "--"});
        ASSERT_FALSE(file.empty());
        for (const char* password : {"user", "owner"}) {
            // A new document for each password, so that no state left by the user password can
            // help the owner password. With a limit of 1, the first answer has to be accepted.
            TOpenedDocument document(file);
            TScriptedUser user{{password}};
            EXPECT_TRUE(document.Info->CheckPassword(1, user.Callback())) << password;
        }
    }
}

// An AES-256 document whose user password or owner password is empty opens without asking
// (before revision 5 an empty owner password stands for the user password), and its content
// is then readable.
TEST(EncryptionFileTest, AnEmptyPasswordOpensWithoutAsking)
{
    REQUIRE_QPDF();
    // qpdf refuses an empty owner password beside a non-empty user password at 256 bits unless
    // --allow-insecure is given. The last row repeats that case with the simpler hash of revision
    // 5.
    const std::vector<std::vector<std::string>> cases = {
        {"--encrypt", "", "owner", "256", "--"},
        {"--encrypt", "user", "", "256", "--allow-insecure", "--"},
        {"--allow-weak-crypto", "--encrypt", "user", "", "256", "--allow-insecure", "--force-R5", "--"},
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(::testing::PrintToString(options));
        const std::string file = RunQpdf(options);
        ASSERT_FALSE(file.empty());
        TOpenedDocument document(file);
        // Has no answers, so a prompt would cancel and make CheckPassword return false; the count
        // of zero then confirms that nobody was asked.
        TScriptedUser user;
        EXPECT_TRUE(document.Info->CheckPassword(3, user.Callback()));
        EXPECT_EQ(user.Asked, 0u);
        document.Install();
        EXPECT_EQ(document.Content(), ContentText);
    }
}

TEST(EncryptionFileTest, WrongPasswordsRaiseAndCancelDoesNot)
{
    REQUIRE_QPDF();
    for (TFixture kind : {fxRC4v40, fxAES128, fxAES256}) {
        SCOPED_TRACE(kind);
        const std::string& file = Fixture(kind);
        ASSERT_FALSE(file.empty());

        TOpenedDocument wrong(file);
        // The fourth answer is the right one and must never be reached. If the limit let one
        // attempt too many through, the call would succeed and run into ADD_FAILURE.
        TScriptedUser guesser{{"one", "two", "three", "user"}};
        try {
            wrong.Info->CheckPassword(3, guesser.Callback());
            ADD_FAILURE() << "three wrong passwords were accepted";
        } catch (const EPDFEncryptionException& error) {
            EXPECT_STREQ(error.what(), SPDFIncorrectPassword);
        }
        EXPECT_EQ(guesser.Asked, 3u);

        // Starts from a fresh document, apart from the failed attempts above. All three fixtures
        // have a non-empty user password, so the prompt does appear, once, and cancelling it
        // returns false.
        TOpenedDocument cancelled(file);
        TScriptedUser canceller;
        EXPECT_FALSE(cancelled.Info->CheckPassword(3, canceller.Callback()));
        EXPECT_EQ(canceller.Asked, 1u);
    }
}

TEST(EncryptionFileTest, IdentityCryptFilterLeavesDataAsItIs)
{
    REQUIRE_QPDF();
    // The password entries of a real revision 4 file, in a document whose crypt filters are
    // Identity, so that its data is stored plain.
    const std::string& source = Fixture(fxAES128);
    ASSERT_FALSE(source.empty());
    TOpenedDocument original(source);
    TPDFReaderDictionary* encrypt = original.Trailer->GetDictionary("Encrypt");
    // Up to revision 4 the key and the U entry are computed from the password together with O, P
    // and this ID. All of them must be carried over unchanged, or "user" would no longer match.
    std::string id = static_cast<TPDFString*>(original.Trailer->GetArray("ID")->Elements(0))->FValue;

    TPDFTestFile file("%PDF-1.6\n");
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R] /Count 1>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R>>");
    file.AddFlateStream(4, "<<>>", ContentText);
    file.AddObject(5, "<</Title (" + TitleText + ")>>");
    // O and U are binary, so they are written as hex strings, which need no escaping. StdCF is
    // still defined with AESV2, but StmF and StrF name Identity, so the password check works as in
    // the source file while the data is left alone.
    file.AddObject(6, "<</Filter /Standard /V 4 /R 4 /Length 128 /P " + std::to_string(encrypt->GetInteger("P")) +
                          " /O <" + ToHex(encrypt->GetBytes("O")) + "> /U <" + ToHex(encrypt->GetBytes("U")) +
                          "> /CF <</StdCF <</CFM /AESV2 /Length 16>> >> /StmF /Identity /StrF /Identity>>");
    file.AddXrefTable("/Size 7 /Root 1 0 R /Info 5 0 R /Encrypt 6 0 R /ID [<" + ToHex(id) + "> <" + ToHex(id) + ">]");

    TOpenedDocument document(file.Data());
    TScriptedUser user{{"user"}};
    ASSERT_TRUE(document.Info->CheckPassword(3, user.Callback()));
    document.Install();
    EXPECT_EQ(document.Content(), ContentText);
    EXPECT_EQ(document.Title(), TitleText);
}

TEST(EncryptionFileTest, ShortAndDamagedDataNeverCrash)
{
    REQUIRE_QPDF();
    // Chosen around the 16-byte AES block: nothing, less than an IV, exactly an IV, one byte more,
    // and the same around two blocks. The length 1000 is not a multiple of 16 either.
    const std::vector<size_t> lengths = {0, 1, 5, 15, 16, 17, 31, 32, 33, 48, 1000};
    for (TFixture kind : {fxRC4v40, fxAES128, fxAES256}) {
        const std::string& file = Fixture(kind);
        ASSERT_FALSE(file.empty());
        TOpenedDocument document(file);
        TScriptedUser user{{kind == fxAES256 ? "owner" : "user"}};
        ASSERT_TRUE(document.Info->CheckPassword(3, user.Callback()));
        for (size_t length : lengths) {
            SCOPED_TRACE(testing::Message() << "fixture " << kind << ", " << length << " bytes");
            std::string data(length, '\x5A');
            // Calls Decrypt directly, with no Install, as no object is read from the file. The
            // bytes were never encrypted, so the padding that AES finds is arbitrary and just the
            // size of the result can be checked.
            std::string result = document.Info->Decrypt(data, 7);
            // For AES the first 16 bytes are the IV, which leaves an upper bound: 48 bytes give at
            // most 32, 17 give at most 1, and anything up to 16 gives nothing. Padding may shorten
            // the result further, hence a bound and not an exact size.
            if (kind == fxRC4v40)
                EXPECT_EQ(result.size(), length); // a stream cipher keeps the length
            else
                EXPECT_LE(result.size(), length < 16 ? 0 : length - 16); // the IV never comes out
        }
    }
}

} // namespace
} // namespace quillan
