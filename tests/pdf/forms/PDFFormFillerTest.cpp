/*
 * Fills form fields by their full names and checks the outcome in memory, in the saved bytes and
 * after undo. SetValue on the filler updates both the field's value and the look of its widgets,
 * and records the edit in the change set that the writer and Undo() work from. The helpers bypass
 * the filler and read a widget's AP and AS entries from the repository by object number. After an
 * undo the filler has to be refreshed before its field list is read again.
 */
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/forms/PDFFormField.h"
#include "pdf/forms/PDFFormFiller.h"
#include "pdf/writer/PDFDocumentChanges.h"
#include "pdf/writer/PDFDocumentWriter.h"
#include "support/PDFFormTestFile.h"
#include "support/PDFQpdf.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillan {
namespace {

struct TFilledForm {
    // The filler is built from the two members above it and is destroyed before them.
    TPDFDocument Document;
    std::unique_ptr<TPDFDocumentChanges> Changes;
    std::unique_ptr<TPDFFormFiller> Filler;

    explicit TFilledForm(const std::string& file)
    {
        Document.Load(file);
        Changes = std::make_unique<TPDFDocumentChanges>(*Document.GetRepository());
        Filler = std::make_unique<TPDFFormFiller>(Document, *Changes);
    }
};

// Returns the first match, or null when there is none. Two fields of the form are called "name",
// so a caller that needs both has to walk the list itself. The pointer leads into the given vector
// and is valid only as long as that vector is neither changed nor destroyed.
const TPDFFormField* Find(const std::vector<TPDFFormField>& fields, const std::string& name)
{
    for (const TPDFFormField& field : fields)
        if (field.FullName == name)
            return &field;
    return nullptr;
}

// The decoded normal appearance of the widget.
std::string AppearanceOf(TPDFDocument& document, int32_t widget)
{
    // A missing widget, AP or N gives an empty string instead of a crash, so a failed search
    // prints an empty appearance.
    TPDFPtr<TPDFDictionary> dictionary = document.GetRepository()->GetDictionary(widget);
    TPDFDictionary* appearance = dictionary ? dictionary->GetDictionary("AP") : nullptr;
    TPDFStream* normal = appearance ? appearance->GetStream("N") : nullptr;
    return normal ? normal->GetUncompressedData() : std::string();
}

// AS names the state whose appearance a button shows, for example "Yes" or "Off".
std::string StateOf(TPDFDocument& document, int32_t widget)
{
    TPDFPtr<TPDFDictionary> dictionary = document.GetRepository()->GetDictionary(widget);
    return dictionary ? dictionary->GetBytes("AS") : std::string();
}

TEST(FormFields, ListsEveryTerminalFieldWithItsKindOptionsAndFlags)
{
    TFilledForm form(test::MakeFormFile());
    const std::vector<TPDFFormField>& fields = form.Filler->GetFields();
    struct TCase {
        const char* Name;
        TPDFFormFieldKind Kind;
        std::vector<std::string> Options;
    };
    const std::vector<TCase> cases = {
        {"notes", fkText, {}},
        {"person.first", fkText, {}},
        {"choice", fkRadioButton, {"a", "b"}},
        {"agree", fkCheckBox, {"Yes"}},
        {"country", fkComboBox, {"France", "Spain", "de"}},
        {"colours", fkListBox, {"red", "green", "blue"}},
    };
    for (const TCase& c : cases) {
        const TPDFFormField* field = Find(fields, c.Name);
        ASSERT_TRUE(field) << c.Name;
        EXPECT_EQ(field->Kind, c.Kind) << c.Name;
        std::vector<std::string> options;
        // Only export values are gathered here. The third country exports "de" but displays
        // "Germany", which is checked separately below.
        for (const TPDFFormFieldOption& option : field->Options)
            options.push_back(option.ExportValue);
        EXPECT_EQ(options, c.Options) << c.Name;
    }
    EXPECT_EQ(Find(fields, "country")->Options[2].Text, "Germany");
    // A radio group is one field with a widget for each button, not two fields.
    EXPECT_EQ(Find(fields, "choice")->Widgets, (std::vector<int32_t>{15, 16}));
    EXPECT_TRUE(Find(fields, "fixed")->IsReadOnly());
    EXPECT_EQ(Find(fields, "fixed")->Values, std::vector<std::string>{"locked"});
    EXPECT_EQ(Find(fields, "code")->MaxLength, 5);
}

TEST(FormFiller, EveryKindOfFieldRoundTripsThroughTheSavedFile)
{
    // Set and Read differ only for "country": it is given the displayed text "Germany" and must
    // store the export value "de".
    struct TCase {
        const char* Name;
        std::vector<std::string> Set;
        std::vector<std::string> Read;
        // How qpdf --json reports the value.
        const char* Qpdf;
    };
    // qpdf writes text strings with a "u:" prefix and names with a slash, so the expected text
    // also proves that button values are saved as names.
    const std::vector<TCase> cases = {
        {"name", {"Ada"}, {"Ada"}, "\"u:Ada\""},
        {"notes", {"one\ntwo"}, {"one\ntwo"}, "\"u:one\\ntwo\""},
        {"code", {"12345"}, {"12345"}, "\"u:12345\""},
        {"secret", {"hunter2"}, {"hunter2"}, "\"u:hunter2\""},
        {"person.first", {"Zoë Ł"}, {"Zoë Ł"}, "\"u:Zoë Ł\""},
        {"choice", {"b"}, {"b"}, "\"/b\""},
        {"agree", {"Yes"}, {"Yes"}, "\"/Yes\""},
        {"country", {"Germany"}, {"de"}, "\"u:de\""},
        {"city", {"Lyon"}, {"Lyon"}, "\"u:Lyon\""},
        {"colours", {"red", "blue"}, {"red", "blue"}, "[\"u:red\",\"u:blue\"]"},
    };
    TFilledForm form(test::MakeFormFile());
    for (const TCase& c : cases)
        form.Filler->SetValue(c.Name, c.Set);
    const std::string saved = TPDFDocumentWriter(form.Document, *form.Changes).Write();

    TPDFDocument reopened;
    reopened.Load(saved);
    // The fields are read from the reopened document without a filler, so nothing kept in memory
    // can stand in for a value that was not saved.
    const std::vector<TPDFFormField> fields = PDFReadFormFields(reopened);
    for (const TCase& c : cases) {
        const TPDFFormField* field = Find(fields, c.Name);
        ASSERT_TRUE(field) << c.Name;
        EXPECT_EQ(field->Values, c.Read) << c.Name;
    }
    // Fields that share a name share the value.
    int named = 0;
    // One SetValue call on "name" must have reached both fields of that name.
    for (const TPDFFormField& field : fields)
        if (field.FullName == "name" && field.Values == std::vector<std::string>{"Ada"})
            ++named;
    EXPECT_EQ(named, 2);

    if (test::QpdfPath()) {
        const test::TQpdfReport json = test::InspectWithQpdf(saved, {"--json", "--json-key=acroform"});
        ASSERT_EQ(json.Status, 0) << json.Output;
        // One line: arrays are spread over several.
        std::string compact;
        // Each line break is dropped along with the spaces that follow it, so a list spread over
        // lines becomes ["u:red","u:blue"]. Spaces inside a line stay, which the search for
        // "value": and a space depends on. The break in "one\ntwo" survives because JSON writes it
        // as a backslash and an n.
        for (size_t i = 0; i < json.Output.size(); ++i) {
            if (json.Output[i] == '\n') {
                while (i + 1 < json.Output.size() && json.Output[i + 1] == ' ')
                    ++i;
                continue;
            }
            compact += json.Output[i];
        }
        for (const TCase& c : cases)
            EXPECT_NE(compact.find(std::string("\"value\": ") + c.Qpdf), std::string::npos)
                << c.Name << " is not reported as " << c.Qpdf;
        const test::TQpdfReport check = test::InspectWithQpdf(saved, {"--check"});
        EXPECT_EQ(check.Status, 0) << check.Output;
    }
}

TEST(FormFiller, WidgetsShowTheNewValue)
{
    TFilledForm form(test::MakeFormFile());
    form.Filler->SetValue("name", {"Ada"});
    form.Filler->SetValue("secret", {"hunter2"});
    form.Filler->SetValue("choice", {"a"});
    form.Filler->SetValue("agree", {"Yes"});
    // The text is shown as its codes: "Ada" in hexadecimal.
    EXPECT_NE(AppearanceOf(form.Document, 10).find("<416461> Tj"), std::string::npos) << AppearanceOf(form.Document, 10);
    // Object 26 is the widget of the second field called "name"; it was redrawn by the same call
    // as object 10.
    EXPECT_NE(AppearanceOf(form.Document, 26).find("<416461> Tj"), std::string::npos);
    // A password is shown masked, never as itself.
    const std::string secret = AppearanceOf(form.Document, 13);
    // Seven asterisks, code 2A, stand for the seven characters of "hunter2"; the next check looks
    // for the codes of the word itself.
    EXPECT_NE(secret.find("<2A2A2A2A2A2A2A> Tj"), std::string::npos) << secret;
    EXPECT_EQ(secret.find("68756E74657232"), std::string::npos);
    // Choosing "a" switches its own button on and must set the other button of the group to Off.
    EXPECT_EQ(StateOf(form.Document, 15), "a");
    EXPECT_EQ(StateOf(form.Document, 16), "Off");
    EXPECT_EQ(StateOf(form.Document, 17), "Yes");
    // The document in memory draws the new appearance as a file's own: a choice field shows
    // only its appearance.
    form.Filler->SetValue("country", {"Spain"});
    auto widget = TPDFCustomAnnotation::Parse(
        PDFCast<TPDFReaderDictionary>(form.Document.GetRepository()->GetDictionary(18)).Get(), form.Document.GetPages()->GetPage(0));
    ASSERT_TRUE(widget);
    std::optional<TPDFAppearanceStream> stream = widget->GetNormalAppearanceStream();
    ASSERT_TRUE(stream && stream->FDictionary);
    // 53 70 61 69 6E are the codes of "Spain".
    EXPECT_NE(AppearanceOf(form.Document, 18).find("<537061696E> Tj"), std::string::npos);
    // Five SetValue calls on one page report it once, and taking the set empties it.
    EXPECT_EQ(form.Filler->TakeChangedPages(), std::set<int>{0});
    EXPECT_TRUE(form.Filler->TakeChangedPages().empty());
}

TEST(FormFiller, ABoxWithoutLooksOfItsOwnGetsThemBuilt)
{
    // The check box's on state names no stream (as pdflatex writes them), and its caption is a cross.
    std::string file = test::MakeFormFile();
    const std::string given = "/AP << /N << /Yes 22 0 R /Off 23 0 R >> >> >>";
    // The search starts at "(agree)" so that the entry replaced belongs to the check box and not
    // to an earlier widget.
    const size_t at = file.find(given, file.find("(agree)"));
    ASSERT_NE(at, std::string::npos);
    // Both strings end with the widget's own closing brackets, so the dictionary stays balanced.
    // Yes is now an empty dictionary instead of a stream, and Off is gone.
    file.replace(at, given.size(), "/MK << /CA (8) /BC [1 0 0] >> /AP << /N << /Yes << >> >> >> >>");
    TFilledForm form(file);
    form.Filler->SetValue("agree", {"Yes"});
    EXPECT_EQ(StateOf(form.Document, 17), "Yes");
    TPDFPtr<TPDFDictionary> widget = form.Document.GetRepository()->GetDictionary(17);
    TPDFDictionary* looks = widget->GetDictionary("AP")->GetDictionary("N");
    ASSERT_TRUE(looks && looks->GetStream("Yes"));
    const std::string on = looks->GetStream("Yes")->GetUncompressedData();
    EXPECT_NE(on.find("/ZaDb"), std::string::npos) << on;
    // 38 is the code of the caption "8" from MK, and the red in BC must come out as the stroke
    // colour 1 0 0 RG.
    EXPECT_NE(on.find("<38> Tj"), std::string::npos) << on;
    EXPECT_NE(on.find("1 0 0 RG"), std::string::npos) << on;
    // Off gets a look too: the border alone.
    TPDFStream* off = looks->GetStream("Off");
    ASSERT_TRUE(off);
    // Without a Tj operator no caption is drawn.
    EXPECT_EQ(off->GetUncompressedData().find("Tj"), std::string::npos);
}

TEST(FormFiller, RefusedValuesNameTheFieldAndChangeNothing)
{
    struct TCase {
        const char* Name;
        std::vector<std::string> Values;
        const char* Message;
    };
    // Messages are compared in full. The check box accepts Off although its option list holds only
    // Yes, and the choice field lists its export values, hence "de" and not "Germany".
    const std::vector<TCase> cases = {
        {"nowhere", {"x"}, "There is no field named \"nowhere\"."},
        {"fixed", {"x"}, "The field \"fixed\" is read-only."},
        {"agree", {"Maybe"}, "The field \"agree\" offers no value \"Maybe\" (it offers Yes, Off)."},
        {"country", {"Italy"}, "The field \"country\" offers no value \"Italy\" (it offers France, Spain, de)."},
        {"code", {"123456"}, "The value for the field \"code\" is longer than its 5 characters."},
        {"name", {"a", "b"}, "The field \"name\" takes one value."},
    };
    TFilledForm form(test::MakeFormFile());
    for (const TCase& c : cases) {
        try {
            form.Filler->SetValue(c.Name, c.Values);
            // Reached only when nothing was thrown. The failure does not end the loop, so the
            // remaining cases still run.
            ADD_FAILURE() << c.Name << " took the value";
        } catch (const EPDFFormFieldError& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
    // All cases share one form, so a single refused value that left a trace would show here.
    EXPECT_FALSE(form.Changes->IsModified());
}

TEST(FormFiller, UndoPutsBackEachValueInTurn)
{
    TFilledForm form(test::MakeFormFile());
    form.Filler->SetValue("name", {"Ada"});
    form.Filler->SetValue("name", {"Grace"});
    form.Filler->SetValue("agree", {"Yes"});
    // The list is fetched anew on each call, so the lambda sees what the latest Refresh() read.
    auto value = [&](const char* name) {
        const TPDFFormField* field = Find(form.Filler->GetFields(), name);
        return field && !field->Values.empty() ? field->Values[0] : std::string();
    };
    EXPECT_EQ(value("name"), "Grace");
    ASSERT_TRUE(form.Changes->Undo());
    // Undo() acts on the change set and not through the filler, whose list is therefore read again
    // before each check.
    form.Filler->Refresh();
    EXPECT_EQ(value("agree"), "Off");
    EXPECT_EQ(StateOf(form.Document, 17), "Off");
    EXPECT_EQ(value("name"), "Grace");
    ASSERT_TRUE(form.Changes->Undo());
    form.Filler->Refresh();
    EXPECT_EQ(value("name"), "Ada");
    // Three calls make three steps, although each call on "name" changes two fields; a fourth
    // Undo() finds nothing and returns false.
    ASSERT_TRUE(form.Changes->Undo());
    form.Filler->Refresh();
    EXPECT_EQ(value("name"), "");
    EXPECT_FALSE(form.Changes->IsModified());
    EXPECT_FALSE(form.Changes->Undo());
    EXPECT_TRUE(form.Changes->GetChangedNumbers().empty());
}

} // namespace
} // namespace quillan
