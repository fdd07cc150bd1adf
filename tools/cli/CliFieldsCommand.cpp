/*
 * Runs the subcommand that lists a document's form fields. The run function opens the document,
 * reads its fields into one list and hands that list to one of two printers, one for text blocks
 * and one for JSON. Both printers only read the list, so they can change independently; the text
 * one also turns flag bits into names, while the JSON one gives the number. The function at the
 * end ties the run function to its name, options and help.
 */
#include "CliCommand.h"
#include "CliDocument.h"
#include "CliJsonWriter.h"

#include "pdf/forms/PDFFormField.h"

#include <iostream>

namespace quillan::cli {

namespace {

// The names of the flags a reader cares about, for the field's kind.
std::string FlagNames(const TPDFFormField& field)
{
    struct TFlag {
        int32_t Bit;
        const char* Name;
        // Empty: every kind; else the one FT it belongs to.
        const char* Type;
    };
    // The masks count bits from zero while the PDF specification numbers them from one, so 1 << 12
    // here is bit position 13 there. The table's order is the order in which the names are
    // printed.
    static const TFlag Flags[] = {
        {1, "read-only", ""},         {2, "required", ""},          {4, "no export", ""},
        {1 << 12, "multiline", "Tx"}, {1 << 13, "password", "Tx"},  {1 << 14, "no toggle to off", "Btn"},
        {1 << 15, "radio", "Btn"},    {1 << 16, "push button", "Btn"}, {1 << 17, "combo", "Ch"},
        {1 << 18, "edit", "Ch"},      {1 << 19, "sort", "Ch"},      {1 << 21, "multiple selection", "Ch"},
        {1 << 24, "comb", "Tx"},
    };
    std::string names;
    // A bit counts only when the field's type fits as well. Flags of 4098 (4096 + 2) on a Tx field
    // give "required, multiline", but on a Ch field just "required", as multiline belongs to Tx.
    for (const TFlag& flag : Flags)
        if ((field.Flags & flag.Bit) && (!*flag.Type || field.Type == flag.Type))
            names += (names.empty() ? "" : ", ") + std::string(flag.Name);
    return names;
}

// An empty list gives an empty string, so the Value label is still printed with nothing after it.
std::string Joined(const std::vector<std::string>& values)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ", ") + value;
    return text;
}

void PrintText(const std::vector<TPDFFormField>& fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const TPDFFormField& field = fields[i];
        std::string options;
        // The display text is added only where it differs from the export value: "DE" shown as
        // "Germany" prints "DE (Germany)", while "Yes" shown as "Yes" prints once.
        for (const TPDFFormFieldOption& option : field.Options)
            options += (options.empty() ? "" : ", ") + option.ExportValue +
                       (option.Text != option.ExportValue ? " (" + option.Text + ")" : std::string());
        const std::string names = FlagNames(field);
        // The line break comes before each block but the first, so blocks are parted by one blank
        // line. The flag number is printed even when no name matches, which keeps bits without a
        // table entry visible.
        std::cout << (i > 0 ? "\n" : "") << "Name: " << field.FullName << "\nType: " << field.GetKindName()
                  << "\nValue: " << Joined(field.Values) << "\nOptions: " << options << "\nFlags: " << field.Flags
                  << (names.empty() ? "" : " (" + names + ")") << "\n";
        if (field.MaxLength > 0)
            std::cout << "MaxLength: " << field.MaxLength << "\n";
    }
}

void PrintJson(const std::vector<TPDFFormField>& fields)
{
    TCliJsonWriter writer(std::cout);
    writer.BeginObject();
    writer.Key("fields");
    writer.BeginArray();
    for (const TPDFFormField& field : fields) {
        writer.BeginObject();
        writer.Member("name", field.FullName);
        writer.Member("type", field.GetKindName());
        writer.Key("value");
        // The shape of the value depends on the field: null for no value, a plain string for one,
        // an array for several. A multiple-selection field with a single choice "A" still gives
        // ["A"], so a reader of such a field needn't handle a bare string.
        if (field.Values.empty()) {
            writer.Null();
        } else if (field.Values.size() == 1 && !(field.Flags & ffMultiSelect)) {
            writer.String(field.Values[0]);
        } else {
            writer.BeginArray();
            for (const std::string& value : field.Values)
                writer.String(value);
            writer.EndArray();
        }
        writer.Key("options");
        writer.BeginArray();
        for (const TPDFFormFieldOption& option : field.Options) {
            writer.BeginObject();
            writer.Member("export", option.ExportValue);
            writer.Member("text", option.Text);
            writer.EndObject();
        }
        writer.EndArray();
        // The cast picks the int overload behind Member, whatever integer type the field uses.
        writer.Member("flags", int(field.Flags));
        writer.Member("readOnly", field.IsReadOnly());
        if (field.MaxLength > 0)
            writer.Member("maxLength", int(field.MaxLength));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    std::cout << "\n";
}

// A failed open has already printed its reason, so the status is just passed on. A document
// without fields is no failure: the text form prints nothing, the JSON form an empty array, and
// the status is 0.
int RunFields(const TCliArguments& arguments)
{
    TPDFDocument document;
    if (std::optional<int> failed = OpenCliDocument(document, arguments))
        return *failed;
    const std::vector<TPDFFormField> fields = PDFReadFormFields(document);
    if (arguments.Has("--json"))
        PrintJson(fields);
    else
        PrintText(fields);
    return 0;
}

} // namespace

TCliCommand CliFieldsCommand()
{
    return {"fields",
            {"FILE"},
            {{"--json", "", "the fields as JSON"}, CliPasswordOption()},
            "every form field: full name, type, value, options, flags",
            "Prints one block per terminal field of the form: Name (the partial names joined by\n"
            "dots), Type (text, checkbox, radio, button, combo, list, signature), Value, Options (a\n"
            "choice's export values with their texts in brackets, a box's or radio group's states),\n"
            "Flags (the number and the names of its bits) and MaxLength.\n"
            "Example: quillan-cli fields form.pdf --json\n",
            &RunFields};
}

} // namespace quillan::cli
