#pragma once

#include "PDFFontFamilyInfos.h"
#include "pdf/fontfiles/FontFileImage.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quillan {

class TPDFCustomFont;

// The process-wide folder under which private font folders are made; empty (the default)
// means the system's temporary folder.
void PDFSetTempFolder(std::string folder);
std::string PDFGetTempFolder();
// Removes the private font folders under that folder that a process of this user made and left
// behind when it was killed; returns how many. Run once at start-up.
int PDFRemoveAbandonedFontFolders();

// The answer for a font drawn from no program of its own: its name and style as they are.
TPDFFontRegistrationData PDFCreatePlainFontData(TPDFCustomFont& font);

// A folder of this process's own for font files: made on first use under the temporary
// folder with a name nobody can guess and access for the owner only; removed with
// everything in it when this object goes.
class TPDFFontPrivateFolder {
public:
    TPDFFontPrivateFolder() = default;
    ~TPDFFontPrivateFolder();
    TPDFFontPrivateFolder(const TPDFFontPrivateFolder&) = delete;
    TPDFFontPrivateFolder& operator=(const TPDFFontPrivateFolder&) = delete;

    // The folder, made when needed. Raises EPDFException "Cannot create temp directory" when
    // it cannot be made.
    std::string GetName();
    // The folder when it was made, else empty.
    std::string GetCreatedName() const;

private:
    mutable std::mutex FLock;
    std::string FName;
};

// Makes one font drawable by the platform: registers what the font embeds, or describes a
// substitute. Unregisters the font when it goes. The font must outlive the registrator.
class TPDFFontCustomRegistrator {
public:
    explicit TPDFFontCustomRegistrator(TPDFCustomFont& font) : FFont(font) {}
    virtual ~TPDFFontCustomRegistrator() = default;
    TPDFFontCustomRegistrator(const TPDFFontCustomRegistrator&) = delete;
    TPDFFontCustomRegistrator& operator=(const TPDFFontCustomRegistrator&) = delete;

    // The registrator for the kind of program the font has; none for fonts the platform
    // does not draw (Type 3). folder receives Type 1 files; without one, a Type 1 font
    // cannot be registered and is substituted.
    static std::unique_ptr<TPDFFontCustomRegistrator> CreateRegistrator(TPDFCustomFont& font,
                                                                        TPDFFontPrivateFolder* folder);

    // Registers the font; the answer refers to this registrator when that worked, else it
    // is the substitute answer.
    TPDFFontRegistrationData Register();
    virtual TPDFFontRegistrationData CreateSubstituteFontData();
    // Whether the font is registered now.
    bool IsRegistered() const { return !FRegisteredName.empty(); }

protected:
    // The face name the font was registered under; empty on failure.
    virtual std::string PerformRegister() = 0;
    // Only names the platform knows: safe while the font is being destroyed.
    virtual void Unregister() = 0;

    TPDFCustomFont& FFont;
    std::string FRegisteredName;
};

// Font data registered from memory.
class TPDFFontInMemoryRegistrator : public TPDFFontCustomRegistrator {
public:
    using TPDFFontCustomRegistrator::TPDFFontCustomRegistrator;
    ~TPDFFontInMemoryRegistrator() override;

    TPDFFontRegistrationData CreateSubstituteFontData() override;
    // Whether a substitute is looked up for the normalised family, or the font's own name
    // kept.
    virtual bool ShouldSubstituteFont(std::string_view /*family*/) const { return true; }

protected:
    std::string PerformRegister() override;
    void Unregister() override;
    // The file to register, shared with the font where it keeps it; empty when there is none.
    virtual TFontFileImage GetFontFileData() = 0;
};

// The patched TrueType program.
class TPDFTrueTypeFontRegistrator : public TPDFFontInMemoryRegistrator {
public:
    using TPDFFontInMemoryRegistrator::TPDFFontInMemoryRegistrator;

    TPDFFontRegistrationData CreateSubstituteFontData() override;
    bool ShouldSubstituteFont(std::string_view family) const override { return family != "symbol"; }

protected:
    TFontFileImage GetFontFileData() override;
};

// The CFF program wrapped into an OpenType file.
class TPDFOpenTypeFontRegistrator : public TPDFFontInMemoryRegistrator {
public:
    using TPDFFontInMemoryRegistrator::TPDFFontInMemoryRegistrator;

protected:
    TFontFileImage GetFontFileData() override;
};

// A Type 1 program written as PFB and PFM files into the private folder.
class TPDFType1FontRegistrator : public TPDFFontCustomRegistrator {
public:
    TPDFType1FontRegistrator(TPDFCustomFont& font, TPDFFontPrivateFolder* folder)
        : TPDFFontCustomRegistrator(font), FFolder(folder)
    {
    }
    ~TPDFType1FontRegistrator() override;

    const std::string& GetPfbFileName() const { return FPfbFileName; }
    const std::string& GetPfmFileName() const { return FPfmFileName; }

protected:
    std::string PerformRegister() override;
    void Unregister() override;

private:
    void DeleteFiles();

    TPDFFontPrivateFolder* FFolder;
    std::string FFontName;
    std::string FPfbFileName;
    std::string FPfmFileName;
};

} // namespace quillan
