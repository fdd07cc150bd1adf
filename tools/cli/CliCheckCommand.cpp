/*
 * Loads the whole file into memory, passes the bytes to PDFCheckStructure and prints the report as
 * labelled lines. It works without a TPDFDocument or a password, and CliCheckCommand binds the
 * handler to its help text for the command table.
 */
#include "CliCommand.h"
#include "CliDocument.h"

#include "pdf/base/PDFFile.h"
#include "pdf/base/PDFStructureCheck.h"

#include <iostream>
#include <system_error>

namespace quillan::cli {

namespace {

// Only a file that cannot be read gives an error status. Damage found in it still ends with 0, so
// a script has to look at the printed lines.
int RunCheck(const TCliArguments& arguments)
{
    std::string data;
    try {
        data = PDFReadWholeFile(arguments.GetOperand(0));
    } catch (const std::system_error& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    }
    // The bytes are moved into the check, so data must not be used afterwards.
    TPDFStructureReport report = PDFCheckStructure(std::move(data));
    std::cout << "Version: " << CliVersionText(report.Version) << "\n"
              << "Header: " << (report.HasHeader ? "yes" : "no") << "\n"
              << "Rebuilt: " << (report.Rebuilt ? "yes" : "no") << "\n"
              << "Trailer: " << (report.HasTrailer ? "yes" : "no") << "\n"
              << "Objects: " << report.Objects << "\n"
              << "Streams: " << report.Streams << "\n"
              << "Unreadable objects: " << report.FailedObjects << "\n"
              << "Decoded bytes: " << report.DecodedBytes << "\n";
    return 0;
}

} // namespace

TCliCommand CliCheckCommand()
{
    // The values follow the field order of TCliCommand; the empty braces are the option list. The
    // single operand guarantees that GetOperand(0) exists when RunCheck is called after parsing.
    return {"check",
            {"FILE"},
            {},
            "read every object and stream and report what was found",
            "Reads the header, the cross-reference chain and the trailer (scanning the whole file\n"
            "instead when that data cannot be used), resolves every object and decodes every stream.\n"
            "Example: quillan-cli check damaged.pdf\n",
            &RunCheck};
}

} // namespace quillan::cli
