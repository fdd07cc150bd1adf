/*
 * Carries out the form commands `fields` and `fill`: the argument list becomes a TFormArguments,
 * the document is opened with it, and then the fields are printed or an updated copy is written.
 * RunFormCommand is the way in. Between the helpers a failure travels as an optional exit code,
 * where none means "go on". In `fill` one set of changes is shared by the filler, which gets it
 * first, and by the writer, which is built from it after the last value is set. Error messages go
 * to standard error, so standard output holds just the listing.
 */
#include "QuillanCliForms.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/forms/PDFFormField.h"
#include "pdf/forms/PDFFormFiller.h"
#include "pdf/writer/PDFDocumentChanges.h"
#include "pdf/writer/PDFDocumentWriter.h"
#include "pdf/writer/PDFFileSaver.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <system_error>

namespace {

using namespace quillan;

// A refused field and a usage error both end with 1, so only the message tells them apart.
constexpr int ExitUsage = 1;
constexpr int ExitFieldRefused = 1;
constexpr int ExitCannotOpen = 2;
constexpr int ExitPassword = 3;
constexpr int ExitCannotSave = 7;

// Plain result of the parsing. An empty Password, Output or File means that it was not given.
struct TFormArguments {
    std::string Command;
    std::string File;
    std::string Password;
    std::string Output;
    bool Json = false;
    // NAME=VALUE in the order given.
    std::vector<std::pair<std::string, std::string>> Assignments;
};

// Reads arguments[0] unchecked, so the list must not be empty; RunFormCommand makes sure of that.
// Gives none for an argument that fits no branch or when a required part is missing.
std::optional<TFormArguments> ParseFormArguments(const std::vector<std::string>& arguments)
{
    TFormArguments args;
    args.Command = arguments[0];
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The bound is tested before ++i, which also consumes the value so that the loop does not
        // meet it again as an argument of its own.
        if (argument == "--password" && i + 1 < arguments.size()) {
            args.Password = arguments[++i];
        } else if (argument == "-o" && i + 1 < arguments.size() && args.Command == "fill") {
            args.Output = arguments[++i];
        } else if (argument == "--json" && args.Command == "fields") {
            args.Json = true;
        } else if (args.File.empty()) {
            // The first argument not claimed as an option is the file, even one containing '=', so
            // FILE has to come before the assignments.
            args.File = argument;
        } else if (args.Command == "fill" && argument.find('=') != std::string::npos) {
            // Only the first '=' separates: "Note=a=b" sets Note to "a=b", and "Note=" gives it an
            // empty value.
            const size_t equals = argument.find('=');
            args.Assignments.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
        } else {
            return std::nullopt;
        }
    }
    // `fields` needs just the file, while `fill` also needs an output and at least one assignment.
    if (args.File.empty() || (args.Command == "fill" && (args.Output.empty() || args.Assignments.empty())))
        return std::nullopt;
    return args;
}

// Gives none when the document is ready, otherwise the exit code, with the message already
// printed.
std::optional<int> Open(TPDFDocument& document, const TFormArguments& args)
{
    // The callback refers to args instead of copying it, so args must live as long as the document
    // may call it. Both callers get args from RunFormCommand, where it outlives their document.
    document.FOnGetPassword = [&args](TPDFDocument&, std::string& password) {
        password = args.Password;
        // An empty password counts as no answer, so giving --password an empty text is the same as
        // leaving it out.
        return !args.Password.empty();
    };
    try {
        document.LoadFromFile(args.File);
    } catch (const EPDFEncryptionException& error) {
        std::cerr << error.what() << "\n";
        // Wrapping the constant in std::string compares the texts, not two pointers. An encryption
        // error with another text means the file cannot be opened, whatever the password.
        return error.what() == std::string(SPDFIncorrectPassword) ? ExitPassword : ExitCannotOpen;
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return ExitCannotOpen;
    }
    // Loading may also end without an exception and without a document; that outcome is reported
    // as a password failure.
    if (!document.GetIsLoaded()) {
        std::cerr << SPDFIncorrectPassword << "\n";
        return ExitPassword;
    }
    return std::nullopt;
}

// Gives the text as a JSON string with its quotes. Going through it as unsigned char keeps bytes
// from 0x80 up out of the control character branch, so UTF-8 sequences are copied unchanged.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// The names of the flags a reader cares about, in bit order.
std::string FlagNames(const TPDFFormField& field)
{
    // The low three bits are named for every field type; several higher ones are named for some
    // types only, which the two tests in the loop sort out.
    static const std::pair<int32_t, const char*> Names[] = {
        {1, "read-only"}, {2, "required"}, {4, "no export"}, {1 << 12, "multiline"}, {1 << 13, "password"},
        {1 << 14, "no toggle to off"}, {1 << 15, "radio"}, {1 << 16, "push button"}, {1 << 17, "combo"},
        {1 << 18, "edit"}, {1 << 19, "sort"}, {1 << 21, "multiple selection"}, {1 << 24, "comb"}};
    std::string names;
    for (const auto& [bit, name] : Names) {
        // Flags 4098 is 4096 + 2: a "Tx" field gives "required, multiline", another type gives
        // just "required".
        if (field.Type == "Tx" && (bit == (1 << 14) || bit == (1 << 15) || bit == (1 << 16) || bit == (1 << 17)))
            continue;
        if (field.Type != "Tx" && (bit == (1 << 12) || bit == (1 << 13) || bit == (1 << 24)))
            continue;
        if (field.Flags & bit)
            names += (names.empty() ? "" : ", ") + std::string(name);
    }
    return names;
}

// Writes one block of labelled lines per field, with an empty line between blocks. Value and
// Options lines appear even when empty; MaxLength only when it is above 0.
void PrintFieldsText(const std::vector<TPDFFormField>& fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const TPDFFormField& field = fields[i];
        if (i > 0)
            std::cout << "\n";
        std::cout << "Name: " << field.FullName << "\n";
        std::cout << "Type: " << field.GetKindName() << "\n";
        std::string value;
        for (const std::string& v : field.Values)
            value += (value.empty() ? "" : ", ") + v;
        std::cout << "Value: " << value << "\n";
        std::string options;
        for (const TPDFFormFieldOption& option : field.Options) {
            options += (options.empty() ? "" : ", ") + option.ExportValue;
            // The visible text is added only where it differs: export value "1" with text "One"
            // prints "1 (One)", while "Red" with "Red" prints "Red".
            if (option.Text != option.ExportValue)
                options += " (" + option.Text + ")";
        }
        std::cout << "Options: " << options << "\n";
        const std::string names = FlagNames(field);
        // The number is printed along with the names, so bits that have no name here still show.
        std::cout << "Flags: " << field.Flags << (names.empty() ? "" : " (" + names + ")") << "\n";
        if (field.MaxLength > 0)
            std::cout << "MaxLength: " << field.MaxLength << "\n";
    }
}

// Writes one array with an object per field. Each separator goes before its element, never after,
// so no trailing comma can arise.
void PrintFieldsJson(const std::vector<TPDFFormField>& fields)
{
    std::cout << "[";
    for (size_t i = 0; i < fields.size(); ++i) {
        const TPDFFormField& field = fields[i];
        std::cout << (i ? ",\n " : "\n ") << "{\"name\": " << JsonString(field.FullName)
                  << ", \"type\": " << JsonString(field.GetKindName()) << ", \"value\": ";
        // The value takes three shapes: null for none, a string for one, an array for several. A
        // multiple-selection field gets an array even for a single value, so a reader of the
        // output can rely on the shape for such fields.
        if (field.Values.empty()) {
            std::cout << "null";
        } else if (field.Values.size() == 1 && !(field.Flags & ffMultiSelect)) {
            std::cout << JsonString(field.Values[0]);
        } else {
            std::cout << "[";
            for (size_t k = 0; k < field.Values.size(); ++k)
                std::cout << (k ? ", " : "") << JsonString(field.Values[k]);
            std::cout << "]";
        }
        std::cout << ", \"options\": [";
        for (size_t k = 0; k < field.Options.size(); ++k)
            std::cout << (k ? ", " : "") << "{\"export\": " << JsonString(field.Options[k].ExportValue)
                      << ", \"text\": " << JsonString(field.Options[k].Text) << "}";
        std::cout << "], \"flags\": " << field.Flags << ", \"readOnly\": " << (field.IsReadOnly() ? "true" : "false");
        // The key is left out when there is no limit, so readers of the output must treat it as
        // optional.
        if (field.MaxLength > 0)
            std::cout << ", \"maxLength\": " << field.MaxLength;
        std::cout << "}";
    }
    // Without fields the output is "[]" on one line; otherwise the closing bracket gets its own
    // line.
    std::cout << (fields.empty() ? "]\n" : "\n]\n");
}

int RunFields(const TFormArguments& args)
{
    TPDFDocument document;
    if (std::optional<int> failed = Open(document, args))
        return *failed;
    const std::vector<TPDFFormField> fields = PDFReadFormFields(document);
    if (args.Json)
        PrintFieldsJson(fields);
    else
        PrintFieldsText(fields);
    return 0;
}

// Works in three stages: group the assignments by name, check and set them, then write the result.
// Each failure returns before the next stage starts.
int RunFill(const TFormArguments& args)
{
    TPDFDocument document;
    if (std::optional<int> failed = Open(document, args))
        return *failed;
    TPDFDocumentChanges changes(*document.GetRepository());
    TPDFFormFiller filler(document, changes);
    // A name given more than once chooses several options of a multiple-choice list.
    std::vector<std::pair<std::string, std::vector<std::string>>> values;
    // A linear search in a vector keeps the names in the order they first appeared, which a map
    // would not. A=1 B=2 A=3 becomes A with {1, 3}, then B with {2}.
    for (const auto& [name, value] : args.Assignments) {
        auto found = std::find_if(values.begin(), values.end(), [&](const auto& entry) { return entry.first == name; });
        if (found == values.end())
            values.push_back({name, {value}});
        else
            found->second.push_back(value);
    }
    try {
        // Every value is checked before anything changes: a refused one leaves no file.
        for (const auto& [name, fieldValues] : values)
            filler.Check(name, fieldValues);
        // Setting is a second loop on purpose: merged with the first, it would change early fields
        // before a later one is refused.
        for (const auto& [name, fieldValues] : values)
            filler.SetValue(name, fieldValues);
    } catch (const EPDFFormFieldError& error) {
        std::cerr << "error: " << error.what() << "\n";
        return ExitFieldRefused;
    }
    try {
        TPDFDocumentWriter writer(document, changes);
        // Write() finishes before the saver is called, so an exception while building the bytes
        // happens before the output is touched. Both kinds of failure end with ExitCannotSave.
        PDFSaveFileSafely(args.Output, writer.Write());
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return ExitCannotSave;
    }
    return 0;
}

} // namespace

// The text starts with exactly seven spaces, and RunFormCommand relies on that number.
const char* const FormCommandsUsage =
    "       quillan-cli fields FILE [--json] [--password PW]\n"
    "                                               every form field: full name, type, value, options, flags\n"
    "       quillan-cli fill FILE NAME=VALUE... -o OUT [--password PW]\n"
    "                                               set fields (check boxes and radio buttons by export value\n"
    "                                               or Off, choices by an option) and save as an update of FILE\n";

std::optional<int> RunFormCommand(const std::vector<std::string>& arguments)
{
    // The test for an empty list must come first, since it guards arguments[0] here and in
    // ParseFormArguments.
    if (arguments.empty() || (arguments[0] != "fields" && arguments[0] != "fill"))
        return std::nullopt;
    std::optional<TFormArguments> args = ParseFormArguments(arguments);
    if (!args) {
        // Skips the seven leading spaces, whose place "usage: " takes with its own seven
        // characters, so the lines stay aligned.
        std::cerr << "usage: " << (FormCommandsUsage + 7);
        return ExitUsage;
    }
    return args->Command == "fields" ? RunFields(*args) : RunFill(*args);
}
