/*
 * Sets form fields from NAME=VALUE operands and saves the result. The operands are first grouped
 * by name, then the document is opened, and the filler records its edits in a change set that the
 * writer later turns into the bytes of the output. Usage errors are thrown to the caller, whereas
 * refused fields and failed writes are printed here and become exit statuses.
 */
#include "CliCommand.h"
#include "CliDocument.h"

#include "pdf/forms/PDFFormFiller.h"
#include "pdf/writer/PDFDocumentChanges.h"
#include "pdf/writer/PDFDocumentWriter.h"
#include "pdf/writer/PDFFileSaver.h"

#include <algorithm>
#include <iostream>

namespace quillan::cli {

namespace {

// Exit status of a value a field refuses.
constexpr int ExitFieldRefused = 1;

int RunFill(const TCliArguments& arguments)
{
    if (!arguments.Has("--output"))
        throw ECliUsageError("missing -o OUT");
    // NAME=VALUE in the order given; a name given twice chooses several options of a list.
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
    // Operand 0 is FILE, so the assignments start at 1.
    for (size_t i = 1; i < arguments.GetOperandCount(); ++i) {
        const std::string& assignment = arguments.GetOperand(i);
        // Only the first equals sign splits: "a=b=c" sets a to "b=c" and "a=" gives a an empty
        // value, while "=b" has no name and is refused.
        const size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0)
            throw ECliUsageError("'" + assignment + "' is not NAME=VALUE");
        const std::string name = assignment.substr(0, equals);
        // Values of one name are gathered into a single entry, because the filler takes them all
        // in one call. "list=A x=1 list=B" becomes list {A, B}, then x {1}.
        auto found = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return entry.first == name; });
        if (found == values.end())
            values.push_back({name, {assignment.substr(equals + 1)}});
        else
            found->second.push_back(assignment.substr(equals + 1));
    }
    TPDFDocument document;
    if (std::optional<int> failed = OpenCliDocument(document, arguments))
        return *failed;
    // The filler and the writer must share this one change set, or the edits would not reach the
    // output. It is built on the document's repository, so the document is declared first and
    // destroyed last.
    TPDFDocumentChanges changes(*document.GetRepository());
    TPDFFormFiller filler(document, changes);
    try {
        // Every value is checked before anything changes: a refused one leaves no file.
        for (const auto& [name, fieldValues] : values)
            filler.Check(name, fieldValues);
        for (const auto& [name, fieldValues] : values)
            filler.SetValue(name, fieldValues);
    } catch (const EPDFFormFieldError& error) {
        std::cerr << error.what() << "\n";
        return ExitFieldRefused;
    }
    try {
        // Write() finishes before the saver is called, so an error while building the bytes leaves
        // the output untouched. This matters when OUT is FILE itself.
        TPDFDocumentWriter writer(document, changes);
        PDFSaveFileSafely(arguments.GetText("--output"), writer.Write());
    } catch (const EPDFException& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    }
    return 0;
}

} // namespace

TCliCommand CliFillCommand()
{
    return {"fill",
            {"FILE", "NAME=VALUE..."},
            {{"--output", "OUT", "the file to save to (may be FILE itself)", "-o"}, CliPasswordOption()},
            "set form fields and save the document as an update of FILE",
            "Sets each field NAME to VALUE: text by its characters, check boxes and radio buttons by an\n"
            "export value or Off, choices by an option's export value or text (a name given twice\n"
            "chooses several options of a multiple-choice list). Fields that share a name all take the\n"
            "value and their appearances are built anew. OUT is the original file followed by the\n"
            "changed objects (a file read by scanning it whole is written whole), replaced through a\n"
            "temporary file. An unknown field, a value a field does not offer, a text longer than its\n"
            "maximum length or a read-only field is refused with a sentence naming it (status 1), and\n"
            "nothing is written; a file that cannot be written is left as it was (status 2).\n"
            "Example: quillan-cli fill form.pdf 'Last Name=Lovelace' agree=Yes -o filled.pdf\n",
            &RunFill};
}

} // namespace quillan::cli
