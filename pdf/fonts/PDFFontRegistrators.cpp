#include "PDFFontRegistrators.h"
#include "pdf/common/PDFRandomIdentifier.h"
#include "pdf/common/PDFWarnings.h"

#include "FontFileHelper.h"
#include "PDFFont.h"
#include "PDFType1FontFileCreator.h"
#include "pdf/common/PDFExceptions.h"
#include "platform/PDFFontRegistry.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quillan {

namespace {

// Guards TempFolder, which may be set on one thread while another reads it.
std::mutex TempFolderLock;
std::string TempFolder;

// A private folder's name: the prefix, the number of the process that made it, a dash and
// random characters, so that a later process can tell a folder whose maker has gone.
constexpr std::string_view PrivateFolderPrefix = "quillan-fonts-";

// 32 hexadecimal digits of a fresh GUID: the name of a font file in the private folder, never taken
// from the document.
std::string NewFileName()
{
    return PDFGUIDToHex(PDFNewGUID());
}

} // namespace

TPDFFontRegistrationData PDFCreatePlainFontData(TPDFCustomFont& font)
{
    TPDFFontRegistrationData data;
    data.Name = font.GetFontName();
    data.Weight = font.GetWeight();
    data.Italic = font.GetItalic();
    // The flag follows the object's class, the same test by which CreateRegistrator declines a
    // font.
    data.IsType3Font = dynamic_cast<TPDFType3Font*>(&font) != nullptr;
    data.PitchAndFamily = font.GetPitchAndFamily();
    return data;
}

void PDFSetTempFolder(std::string folder)
{
    std::lock_guard lock(TempFolderLock);
    TempFolder = std::move(folder);
}

std::string PDFGetTempFolder()
{
    {
        // The lock covers just the look at the string; the system is asked for its folder after it
        // is released.
        std::lock_guard lock(TempFolderLock);
        if (!TempFolder.empty())
            return TempFolder;
    }
    std::error_code error;
    // This overload reports a failure through error instead of raising, and /tmp then takes its
    // place.
    std::filesystem::path path = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : path.string();
}

int PDFRemoveAbandonedFontFolders()
{
    std::error_code error;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PDFGetTempFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, PrivateFolderPrefix.size(), PrivateFolderPrefix) != 0)
            continue;
        const std::string rest = name.substr(PrivateFolderPrefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        // Only a real folder of this user's whose maker is gone (a process of that number that
        // lives on, even another program, keeps it).
        struct stat status {};
        if (pid <= 0 || ::lstat(entry.path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            status.st_uid != geteuid() || pid == getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(entry.path(), ignored) > 0)
            ++removed;
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// TPDFFontPrivateFolder

TPDFFontPrivateFolder::~TPDFFontPrivateFolder()
{
    // FName stays empty until mkdtemp has succeeded, so there is nothing to remove before that.
    // Errors during removal are dropped, because an exception must not leave a destructor.
    if (FName.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(FName, error);
}

std::string TPDFFontPrivateFolder::GetName()
{
    std::lock_guard lock(FLock);
    if (!FName.empty())
        return FName;
    // mkdtemp makes the folder with mode 0700 under a name it chooses at random, and fails
    // rather than reuse anything that exists.
    std::string pattern = (std::filesystem::path(PDFGetTempFolder()) /
                           (std::string(PrivateFolderPrefix) + std::to_string(getpid()) + "-XXXXXX"))
                              .string();
    if (!mkdtemp(pattern.data()))
        throw EPDFException("Cannot create temp directory");
    FName = pattern;
    return FName;
}

std::string TPDFFontPrivateFolder::GetCreatedName() const
{
    std::lock_guard lock(FLock);
    return FName;
}

// ---------------------------------------------------------------------------------------
// TPDFFontCustomRegistrator

std::unique_ptr<TPDFFontCustomRegistrator> TPDFFontCustomRegistrator::CreateRegistrator(TPDFCustomFont& font,
                                                                                      TPDFFontPrivateFolder* folder)
{
    // Type 3 glyphs are drawn from their procedures.
    if (dynamic_cast<TPDFType3Font*>(&font))
        return nullptr;
    if (!font.GetTrueTypeFontFileImage().empty())
        return std::make_unique<TPDFTrueTypeFontRegistrator>(font);
    if (font.HasType1FontProgram())
        return std::make_unique<TPDFType1FontRegistrator>(font, folder);
    const bool trueType = dynamic_cast<TPDFTrueTypeFont*>(&font) || dynamic_cast<TPDFCIDType2Font*>(&font);
    if (font.GetCompactFontFileData().empty() && trueType)
        return std::make_unique<TPDFTrueTypeFontRegistrator>(font);
    return std::make_unique<TPDFOpenTypeFontRegistrator>(font);
}

TPDFFontRegistrationData TPDFFontCustomRegistrator::Register()
{
    std::string name;
    // A program the platform cannot take is drawn with a substitute: no error.
    try {
        name = PerformRegister();
    } catch (const std::exception& error) {
        PDFWarn("font", error);
        name.clear();
    }
    // Both kinds of failure meet here, and the virtual call lets the subclass choose the
    // substitute.
    if (name.empty())
        return CreateSubstituteFontData();
    TPDFFontRegistrationData data;
    data.Name = name;
    data.Weight = FFont.GetWeight();
    // Slant, pitch and width factor stay neutral for a registered program; the substitute answers
    // take slant and pitch from the font.
    data.Italic = false;
    data.PitchAndFamily = 0;
    data.WidthFactor = 0;
    data.UseEmbeddedEncoding = true;
    // A plain pointer back to this object, so the answer must not be used for it after the
    // registrator is gone.
    data.Registrator = this;
    return data;
}

TPDFFontRegistrationData TPDFFontCustomRegistrator::CreateSubstituteFontData()
{
    return PDFCreatePlainFontData(FFont);
}

// ---------------------------------------------------------------------------------------
// In-memory registration

TPDFFontInMemoryRegistrator::~TPDFFontInMemoryRegistrator()
{
    // Done here because the base destructor cannot: by then the overrides are gone and Unregister
    // is pure. The qualified name states which version runs.
    TPDFFontInMemoryRegistrator::Unregister();
}

TPDFFontRegistrationData TPDFFontInMemoryRegistrator::CreateSubstituteFontData()
{
    // Passes the virtual question on as a callback, so a subclass can keep the font's own name for
    // a family.
    auto shouldSubstitute = [this](std::string_view family) { return ShouldSubstituteFont(family); };
    const TPDFFontRegistratorParameters parameters =
        PDFGetSubstituteFontParameters(FFont, TFontFamilyInfos::GetInstance(), shouldSubstitute);
    TPDFFontRegistrationData data;
    data.Name = parameters.Name;
    data.Weight = parameters.Weight;
    // A slanted descriptor asks for the italic face even when the name has no style word.
    data.Italic = parameters.IsItalic || FFont.GetItalic();
    data.WidthFactor = parameters.WidthFactor;
    data.PitchAndFamily = FFont.GetPitchAndFamily();
    return data;
}

std::string TPDFFontInMemoryRegistrator::PerformRegister()
{
    // Only a font whose program was found has a name of its own; any other name could hide
    // an installed family from every document of the process.
    const std::string& name = FFont.FRegistrationName;
    if (name.empty())
        return {};
    const TFontFileImage data = GetFontFileData();
    if (data.empty() || !TCanvasFontRegistry::Instance().RegisterFontData(name, data.GetOwner(), data.GetParts()))
        return {};
    FRegisteredName = name;
    return name;
}

void TPDFFontInMemoryRegistrator::Unregister()
{
    // The name is forgotten only when the registry confirms; otherwise IsRegistered stays true and
    // a later call tries again. After a success a second call does nothing.
    if (!FRegisteredName.empty() && TCanvasFontRegistry::Instance().Unregister(FRegisteredName))
        FRegisteredName.clear();
}

TPDFFontRegistrationData TPDFTrueTypeFontRegistrator::CreateSubstituteFontData()
{
    TPDFFontRegistrationData data = TPDFFontInMemoryRegistrator::CreateSubstituteFontData();
    // For this face bit 1 is cleared, bit 0 is set and the higher bits are kept: 0x32 becomes
    // 0x31.
    if (data.Name == "LucidaConsole" || data.Name == "Lucida Console")
        data.PitchAndFamily = static_cast<uint8_t>((data.PitchAndFamily & ~2u) | 1u);
    return data;
}

TFontFileImage TPDFTrueTypeFontRegistrator::GetFontFileData()
{
    return FFont.GetTrueTypeFontFileImage();
}

TFontFileImage TPDFOpenTypeFontRegistrator::GetFontFileData()
{
    // Without a charset the program was not understood: its glyphs could not be found.
    if (!FFont.GetCharset())
        return {};
    return TFontFileBytes(TFontFileHelper::GetOpenTypeFileData(FFont));
}

// ---------------------------------------------------------------------------------------
// Type 1 registration

TPDFType1FontRegistrator::~TPDFType1FontRegistrator()
{
    // The font is unregistered before its files go, since the registry was given their paths.
    TPDFType1FontRegistrator::Unregister();
    DeleteFiles();
}

std::string TPDFType1FontRegistrator::PerformRegister()
{
    if (!FFolder || FFont.FRegistrationName.empty())
        return {};
    // Raises when the folder cannot be made; Register then falls back to a substitute.
    const std::filesystem::path folder = FFolder->GetName();
    const std::string base = NewFileName();
    FPfmFileName = (folder / (base + ".pfm")).string();
    FPfbFileName = (folder / (base + ".pfb")).string();
    // The face name comes back from the file creator, and it is this name, not FRegistrationName,
    // that is registered and later released.
    FFontName = TPDFType1FontFileCreator::CreateType1FontFiles(FFont, FPfmFileName, FPfbFileName);
    if (FFontName.empty() ||
        !TCanvasFontRegistry::Instance().RegisterFontFiles(FFontName, FPfbFileName, FPfmFileName)) {
        // One or both files may have been written before the failure, so they go at once and do
        // not wait for the destructor.
        DeleteFiles();
        return {};
    }
    FRegisteredName = FFontName;
    return FFontName;
}

void TPDFType1FontRegistrator::Unregister()
{
    if (!FRegisteredName.empty() && TCanvasFontRegistry::Instance().Unregister(FRegisteredName))
        FRegisteredName.clear();
}

void TPDFType1FontRegistrator::DeleteFiles()
{
    // Errors are ignored, and removing a file that is already gone is not one, so a second call
    // with the same paths is allowed.
    std::error_code error;
    if (!FPfbFileName.empty())
        std::filesystem::remove(FPfbFileName, error);
    if (!FPfmFileName.empty())
        std::filesystem::remove(FPfmFileName, error);
}

} // namespace quillan
