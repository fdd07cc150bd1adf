#include "PDFViewerTesting.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/writer/PDFDocumentChanges.h"
#include "support/PDFCorpus.h"
#include "support/PDFFormTestFile.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerDocumentEditor.h"
#include "viewer/PDFViewerEditing.h"
#include "viewer/PDFViewerSelectionController.h"
#include "viewer/PDFViewerFormEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace quillan {
namespace {

class FormEditing : public testing::Test {
protected:
    void Open(const std::string& data)
    {
        FFile = std::make_unique<test::TTemporaryPDF>(std::vector<std::pair<int, int>>{}, data);
        FViewer.LoadFromFile(FFile->Path());
        FEditor.Reset();
        FForm.Reset();
        FForm.FOnRefused = [this](const std::string& reason) { FRefusals.push_back(reason); };
    }
    void SetUp() override { Open(test::MakeFormFile()); }

    std::string Value(const std::string& name) const
    {
        for (const TPDFFormField& field : FEditor.GetFiller()->GetFields())
            if (field.FullName == name)
                return field.Values.empty() ? std::string() : field.Values[0];
        return "(none)";
    }
    // Clicks the middle of the widget.
    bool ClickOn(int32_t widget)
    {
        for (const TPDFEditableWidget& w : FForm.GetWidgets())
            if (w.Widget == widget)
                return FForm.Click(w.Page, TPointF{(w.Rect.Left + w.Rect.Right) / 2, (w.Rect.Top + w.Rect.Bottom) / 2});
        ADD_FAILURE() << "no widget " << widget;
        return false;
    }
    void Type(const QString& text)
    {
        for (QChar c : text)
            FForm.KeyPress(fkeyCharacters, QString(c));
    }

    test::TRecordingHost FHost;
    TPDFCustomViewer FViewer{&FHost};
    TPDFViewerDocumentEditor FEditor{FViewer};
    TPDFViewerFormEditor FForm{FEditor};
    std::unique_ptr<test::TTemporaryPDF> FFile;
    std::vector<std::string> FRefusals;
};

TEST_F(FormEditing, TypingIntoATextFieldCommitsOnEnterAndSharesTheValueByName)
{
    ASSERT_TRUE(ClickOn(10));
    ASSERT_TRUE(FForm.IsEditingText());
    Type("Adx");
    FForm.KeyPress(fkeyBackspace);
    Type("a");
    FForm.KeyPress(fkeyHome);
    FForm.KeyPress(fkeyDelete);
    Type("A");
    EXPECT_EQ(FForm.GetText(), "Ada");
    EXPECT_EQ(FForm.GetCaret(), 1);
    EXPECT_FALSE(FEditor.IsModified()) << "nothing is set before the field is committed";
    FForm.KeyPress(fkeyEnter);
    EXPECT_EQ(FForm.GetFocused(), nullptr);
    EXPECT_EQ(Value("name"), "Ada");
    EXPECT_TRUE(FEditor.IsModified());
    // The other field of the name shows the same value when it takes the focus.
    ASSERT_TRUE(ClickOn(26));
    EXPECT_EQ(FForm.GetText(), "Ada");
    // Undo in a changed field gives its text back and keeps the focus.
    Type("?");
    EXPECT_TRUE(FForm.RevertText());
    EXPECT_EQ(FForm.GetText(), "Ada");
    EXPECT_FALSE(FForm.RevertText());
    ASSERT_NE(FForm.GetFocused(), nullptr);
    // Escape gives the text back.
    Type("!");
    FForm.KeyPress(fkeyEscape);
    EXPECT_EQ(Value("name"), "Ada");
}

TEST(FormEditingInTheViewer, CtrlAAndCtrlCInATextFieldTakeTheFieldsTextNotThePages)
{
    test::TTemporaryPDF file({}, test::MakeFormFile());
    TPDFViewer widget;
    widget.resize(700, 800);
    TPDFViewerEditing editing(widget);
    widget.LoadFromFile(file.Path());
    editing.DocumentChanged();
    TPDFViewerFormEditor& form = editing.GetFormEditor();
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&widget, &event);
    };
    // Tab gives the first field the focus; its text is typed in.
    press(Qt::Key_Tab);
    ASSERT_TRUE(form.IsEditingText());
    for (const QChar c : QStringLiteral("Ada"))
        press(Qt::Key_A, Qt::NoModifier, QString(c));
    ASSERT_EQ(form.GetText(), "Ada");

    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.GetSelection(), (std::pair<int, int>{0, 3}));
    EXPECT_TRUE(widget.Viewer().GetSelectionController().IsEmpty()) << "the page's text is not selected";
    QApplication::clipboard()->clear();
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Ada");
    press(Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
    EXPECT_EQ(form.GetText(), "Z") << "typing replaces the selection";

    // Backspace removes a selection; an arrow lets it go, toward the side it points to.
    form.SelectAll();
    press(Qt::Key_Backspace);
    EXPECT_EQ(form.GetText(), "");
    for (const QChar c : QStringLiteral("xy"))
        press(Qt::Key_A, Qt::NoModifier, QString(c));
    form.SelectAll();
    press(Qt::Key_Left);
    EXPECT_EQ(form.GetSelection(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(form.GetText(), "xy");
}

TEST_F(FormEditing, APasswordIsNeverCopied)
{
    ASSERT_TRUE(ClickOn(13));
    Type("pw");
    FForm.SelectAll();
    EXPECT_EQ(FForm.GetSelection(), (std::pair<int, int>{0, 2}));
    EXPECT_EQ(FForm.GetSelectedText(), "");
}

TEST_F(FormEditing, FieldsKeepTheirRules)
{
    // A multi-line field takes Enter as a line break and commits when left.
    ASSERT_TRUE(ClickOn(11));
    Type("one");
    FForm.KeyPress(fkeyEnter);
    Type("two");
    ASSERT_TRUE(ClickOn(12));
    EXPECT_EQ(Value("notes"), "one\ntwo");
    // A comb field takes no more than its maximum length.
    Type("1234567");
    EXPECT_EQ(FForm.GetText(), "12345");
    // A password is shown masked.
    ASSERT_TRUE(ClickOn(13));
    Type("pw");
    EXPECT_EQ(FForm.GetDisplayText(), "**");
    FForm.Commit();
    EXPECT_EQ(Value("secret"), "pw");
    // A read-only field takes no focus and says why.
    ASSERT_TRUE(ClickOn(21));
    EXPECT_EQ(FForm.GetFocused(), nullptr);
    ASSERT_EQ(FRefusals.size(), 1u);
    EXPECT_EQ(FRefusals[0], "The field \"fixed\" is read-only.");
    // A click beside every field is not the form's.
    EXPECT_FALSE(FForm.Click(0, TPointF{390, 10}));
}

TEST_F(FormEditing, BoxesAndChoicesChangeAtOnce)
{
    ASSERT_TRUE(ClickOn(17));
    EXPECT_EQ(Value("agree"), "Yes");
    ASSERT_TRUE(ClickOn(17));
    EXPECT_EQ(Value("agree"), "Off");
    ASSERT_TRUE(ClickOn(16));
    EXPECT_EQ(Value("choice"), "b");
    ASSERT_TRUE(ClickOn(15));
    EXPECT_EQ(Value("choice"), "a");
    ASSERT_TRUE(ClickOn(18));
    const std::vector<TPDFFormFieldOption> options = FForm.GetOptions();
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[2].Text, "Germany");
    ASSERT_TRUE(FForm.ChooseOption(2));
    EXPECT_EQ(Value("country"), "de");
    EXPECT_FALSE(FForm.IsMultipleChoice());
    // A list of several choices takes and gives up options one by one, never the last.
    ASSERT_TRUE(ClickOn(20));
    ASSERT_TRUE(FForm.IsMultipleChoice());
    ASSERT_TRUE(FForm.ToggleOption(2));
    ASSERT_TRUE(FForm.ToggleOption(0));
    EXPECT_TRUE(FForm.IsOptionChosen(0) && FForm.IsOptionChosen(2) && !FForm.IsOptionChosen(1));
    ASSERT_TRUE(FForm.ToggleOption(2));
    EXPECT_FALSE(FForm.ToggleOption(0));
    EXPECT_EQ(Value("colours"), "red");
    // Every change is a step of its own; undoing them all leaves nothing unsaved.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(FEditor.Undo());
    EXPECT_FALSE(FEditor.Undo());
    EXPECT_EQ(Value("agree"), "Off");
    EXPECT_EQ(Value("country"), "");
    EXPECT_FALSE(FEditor.IsModified());
}

TEST_F(FormEditing, TabFollowsThePageOrderOrTheFields)
{
    auto order = [&] {
        std::vector<int32_t> widgets;
        FForm.Cancel();
        for (size_t i = 0; i < FForm.GetWidgets().size(); ++i) {
            FForm.FocusNext(false);
            widgets.push_back(FForm.GetFocused()->Widget);
        }
        return widgets;
    };
    // The fields' order; the read-only field is passed over, so the first comes round again.
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 25, 26, 10}));
    FForm.FocusNext(true);
    EXPECT_EQ(FForm.GetFocused()->Widget, 26);

    // Tabs /R: by rows, top to bottom, then left to right.
    std::string rows = test::MakeFormFile();
    rows.replace(rows.find("/Type /Page /Parent"), 19, "/Type /Page /Tabs /R /Parent");
    Open(rows);
    EXPECT_EQ(order(), (std::vector<int32_t>{10, 26, 11, 12, 13, 15, 16, 17, 18, 19, 20, 25, 10}));
}

TEST_F(FormEditing, SavingWritesTheChangesAndClearsTheMark)
{
    ASSERT_TRUE(ClickOn(17));
    ASSERT_TRUE(FEditor.IsModified());
    const std::string target = FFile->Path() + ".saved.pdf";
    FEditor.Save(target);
    EXPECT_FALSE(FEditor.IsModified());
    EXPECT_EQ(FEditor.GetFileName(), target);
    TPDFDocument saved;
    saved.Load(test::ReadFile(target));
    EXPECT_NE(test::ReadFile(target).find(test::ReadFile(FFile->Path())), std::string::npos);
    // An undo after the save is a change again.
    ASSERT_TRUE(FEditor.Undo());
    EXPECT_TRUE(FEditor.IsModified());
    std::filesystem::remove(target);
}

} // namespace
} // namespace quillan
