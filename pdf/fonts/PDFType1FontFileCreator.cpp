/*
 * Turns a font's Type 1 program and descriptor into the bytes of a PFB and a PFM file and writes
 * both to disk. CreateType1FontFiles drives the rest: it fetches the three parts of the program,
 * has CreatePfbData wrap them in segments and CreatePfmData lay out the metrics, and hands back
 * the face name only when both files are written. The metrics are written strictly in sequence, so
 * inserting or dropping a field shifts the constant offsets stored in the header.
 */
#include "PDFType1FontFileCreator.h"

#include "PDFFont.h"
#include "PDFFontDescriptor.h"
#include "pdf/fontfiles/Type1FontEncryption.h"

#include <cmath>
#include <fstream>

namespace quillan {

namespace {

// Little-endian writers of the metrics file.
class TLittleEndianWriter {
public:
    void Byte(int64_t value) { FData.push_back(static_cast<char>(value & 0xFF)); }
    // Keeps the low 16 bits, low byte first: -500 is written as 0C FE.
    void Word(int64_t value)
    {
        Byte(value);
        Byte(value >> 8);
    }
    void DoubleWord(int64_t value)
    {
        Word(value);
        Word(value >> 16);
    }
    void Zeros(size_t count) { FData.append(count, '\0'); }
    // The closing zero byte counts in the offsets that CreatePfmData works out.
    void Text(std::string_view text)
    {
        FData.append(text);
        FData.push_back('\0');
    }
    void PatchDoubleWord(size_t offset, int64_t value)
    {
        for (int i = 0; i < 4; ++i)
            FData[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    size_t Size() const { return FData.size(); }
    std::string& Data() { return FData; }

private:
    std::string FData;
};

// A descriptor value rounded up into a 16-bit field (signed values keep their sign).
int64_t Ceiling(double value)
{
    // The range covers signed and unsigned fields alike: 904.3 gives 905, -211.6 gives -211 and
    // 70000 gives 65535.
    return PDFFontClampToInteger(std::ceil(value), INT16_MIN, UINT16_MAX);
}

// A segment is the byte 0x80, its type, the length as four bytes with the lowest first (300 is 2C
// 01 00 00), then the data.
void AppendSegment(std::string& file, uint8_t type, std::string_view data)
{
    file.push_back(static_cast<char>(0x80));
    file.push_back(static_cast<char>(type));
    const uint32_t length = static_cast<uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
    file.append(data);
}

bool WriteFile(const std::string& fileName, const std::string& data)
{
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    file.close();
    // A failed open, write or closing flush leaves the stream in a failed state, so this one test
    // after close covers them all.
    return static_cast<bool>(file);
}

} // namespace

std::string TPDFType1FontFileCreator::GetDefaultTrailer()
{
    return "\n" + std::string(512, '0') + "\ncleartomark\r";
}

std::string TPDFType1FontFileCreator::CreatePfbData(std::string_view clearText, std::string_view encrypted,
                                                    std::string_view trailer)
{
    std::string file;
    AppendSegment(file, 1, clearText);
    AppendSegment(file, 2, TPDFType1FontEexecCipher::ToBinary(encrypted, 0, static_cast<int64_t>(encrypted.size())));
    // The default trailer is a temporary that lives until the call ends, long enough for the view
    // of it.
    AppendSegment(file, 1, trailer.empty() ? std::string_view(GetDefaultTrailer()) : trailer);
    // The end marker has no length and no data.
    file.push_back(static_cast<char>(0x80));
    file.push_back(3);
    return file;
}

std::string TPDFType1FontFileCreator::CreatePfmData(const TPDFCustomFont& font, std::string_view faceName)
{
    const TPDFFontDescriptor* descriptor = font.HasFontDescriptor() ? font.GetFontDescriptor() : nullptr;
    const TRectF box = descriptor ? descriptor->FFontBBox : TRectF{};
    const uint32_t flags = descriptor ? descriptor->FFlags : 0;
    const int64_t faceLength = static_cast<int64_t>(faceName.size());

    TLittleEndianWriter pfm;
    pfm.Word(256);
    pfm.DoubleWord(0); // file size, below
    pfm.Zeros(60);
    pfm.Word(129);
    pfm.Word(10);
    pfm.Word(300);
    pfm.Word(300);
    pfm.Word(descriptor ? Ceiling(box.Top) : 0);
    // The part of the box height beyond 1000 units: a box from -212 to 905 gives 117, a lower one
    // 0.
    pfm.Word(descriptor ? Ceiling(std::max(0.0, static_cast<double>(box.Top) - box.Bottom - 1000)) : 0);
    pfm.Word(196);
    pfm.Byte(0);
    pfm.Byte(0);
    pfm.Byte(0);
    pfm.Word(descriptor ? PDFFontClampToInteger(descriptor->FFontWeight, 0, UINT16_MAX) : 400);
    pfm.Byte(0);
    pfm.Word(0);
    pfm.Word(1000);
    // Serif wins over script when both flags are set. A fixed-pitch serif font gives 17.
    int pitchAndFamily = (flags & PDFFontFlagSerif) ? 16 : (flags & PDFFontFlagScript) ? 64 : 48;
    if (flags & PDFFontFlagFixedPitch)
        pitchAndFamily += 1;
    pfm.Byte(pitchAndFamily);
    pfm.Word(descriptor ? Ceiling(descriptor->FAvgWidth) : 0);
    pfm.Word(descriptor ? Ceiling(descriptor->FMaxWidth) : 0);
    pfm.Byte(32);
    pfm.Byte(32);
    pfm.Byte(0);
    pfm.Byte(0);
    pfm.Word(0);
    // These offsets follow from the fixed layout: the extended metrics start at 147 and take 52
    // bytes, "PostScript" is at 199 and the face name at 210.
    pfm.DoubleWord(199);
    pfm.DoubleWord(210);
    pfm.DoubleWord(0);
    pfm.DoubleWord(0);
    pfm.Word(30);
    pfm.DoubleWord(147);
    const size_t extentTableOffset = pfm.Size();
    pfm.DoubleWord(0); // extent table, below
    pfm.DoubleWord(0);
    pfm.DoubleWord(0);
    pfm.DoubleWord(0);
    const size_t driverInfoOffset = pfm.Size();
    pfm.DoubleWord(0); // driver information, below
    pfm.DoubleWord(0);
    // Extended metrics.
    pfm.Word(52);
    pfm.Word(240);
    pfm.Word(0);
    pfm.Word(1000);
    pfm.Word(3);
    pfm.Word(1000);
    pfm.Word(1000);
    pfm.Word(descriptor ? Ceiling(descriptor->FCapHeight) : 0);
    pfm.Word(descriptor ? Ceiling(descriptor->FXHeight) : 0);
    pfm.Word(descriptor ? Ceiling(descriptor->FAscent) : 0);
    pfm.Word(descriptor ? Ceiling(std::fabs(descriptor->FDescent)) : 0);
    pfm.Word(0);
    pfm.Word(-500);
    pfm.Word(250);
    pfm.Word(500);
    pfm.Word(500);
    pfm.Zeros(12);
    pfm.Word(405);
    pfm.Word(50);
    pfm.Word(0);
    pfm.Word(0);
    pfm.Text("PostScript");
    pfm.Text(faceName);
    // The second copy of the name starts after the first and its zero byte. For a name of 5
    // characters that is 216, the extent table is at 222 and the file has 224 bytes.
    pfm.PatchDoubleWord(driverInfoOffset, 211 + faceLength);
    pfm.Text(faceName);
    pfm.PatchDoubleWord(extentTableOffset, 212 + 2 * faceLength);
    // This single word is the whole extent table.
    pfm.Word(0);
    pfm.PatchDoubleWord(2, static_cast<int64_t>(pfm.Size()));
    return std::move(pfm.Data());
}

std::string TPDFType1FontFileCreator::CreateType1FontFiles(TPDFCustomFont& font, const std::string& pfmFileName,
                                                          const std::string& pfbFileName)
{
    std::string clearText, encrypted, trailer;
    if (!font.GetType1FontProgram(clearText, encrypted, trailer) || clearText.empty() || encrypted.empty())
        return {};
    const std::string& faceName = font.GetRegistrationName();
    // The metrics are not attempted when the program file fails.
    if (!WriteFile(pfbFileName, CreatePfbData(clearText, encrypted, trailer)) ||
        !WriteFile(pfmFileName, CreatePfmData(font, faceName)))
        return {};
    return faceName;
}

} // namespace quillan
