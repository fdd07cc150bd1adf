/*
 * Drives the main window's saving logic against a real form file in a temporary folder, with
 * callbacks standing in for the dialogs. The fixture loads the file and ticks a box, so a test
 * starts with an unsaved change and steers the outcome through the fixture's answer. The tests
 * then compare the window title, the modified state and the bytes on disk.
 */
#include "app/DocumentSaving.h"
#include "app/Unit2.h"
#include "support/PDFCorpus.h"
#include "support/PDFFormTestFile.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerEditing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace quillan {
namespace {

// The main window on a form, a check box ticked, its dialogs answered by the test.
class DocumentSavingTest : public testing::Test {
protected:
    void SetUp() override
    {
        FormFile = QDir(Folder.path()).filePath("form.pdf");
        // The stream is a temporary, so it is flushed and closed when this statement ends, before
        // FormShow opens the file.
        std::ofstream(FormFile.toStdString(), std::ios::binary) << Original;
        Form.FShowAboutWindow = [] {};
        Form.FShowError = [this](const QString& text) { Errors.append(text); };
        Form.DocumentSaving->FAskSaveChanges = [this](const QString&) {
            ++Questions;
            return Answer;
        };
        // A reload is a yes or no question: only aDiscard agrees to it, while aCancel and aSave
        // both refuse.
        Form.DocumentSaving->FAskReload = [this](const QString&) {
            ++Questions;
            return Answer == TDocumentSaving::aDiscard;
        };
        Form.DocumentSaving->FShowError = [this](const QString& text) { Errors.append(text); };
        Form.FormShow({FormFile}, Folder.path(), Folder.filePath("data"));
        ASSERT_TRUE(Form.PDFViewer1->Viewer().IsDocumentLoaded());
        ASSERT_TRUE(Form.Editing->GetFormEditor().Click(0, TPointF{27, 287}));
    }

    // Declared before Form and so destroyed after it: the folder still exists while the window is
    // torn down.
    QTemporaryDir Folder;
    TForm2 Form{TQuillanSettings::Defaults()};
    const std::string Original = test::MakeFormFile();
    QString FormFile;
    TDocumentSaving::TAnswer Answer = TDocumentSaving::aCancel;
    int Questions = 0;
    QStringList Errors;
};

TEST_F(DocumentSavingTest, UnsavedChangesAreMarkedAndAskedAbout)
{
    EXPECT_TRUE(Form.windowTitle().startsWith("*")) << Form.windowTitle().toStdString();
    // Cancel keeps the document; the window stays.
    EXPECT_FALSE(Form.DocumentSaving->ConfirmSetAside());
    EXPECT_FALSE(Form.DocumentSaving->ConfirmReload());
    EXPECT_EQ(Questions, 2);
    EXPECT_TRUE(Form.Editing->GetDocumentEditor().IsModified());

    // Save writes an update of the file and clears the mark.
    Answer = TDocumentSaving::aSave;
    EXPECT_TRUE(Form.DocumentSaving->ConfirmSetAside());
    EXPECT_FALSE(Form.windowTitle().startsWith("*"));
    const std::string saved = test::ReadFile(FormFile.toStdString());
    EXPECT_GT(saved.size(), Original.size());
    // The file still begins with its original bytes, so the save appended the change instead of
    // rewriting what was there.
    EXPECT_EQ(saved.compare(0, Original.size(), Original), 0);
    // Nothing is asked without unsaved changes.
    EXPECT_TRUE(Form.DocumentSaving->ConfirmReload());
    // Two cancelled questions and one answered with save make three; the last ConfirmReload added
    // none.
    EXPECT_EQ(Questions, 3);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(DocumentSavingTest, AFailedSaveSaysWhyAndKeepsTheChanges)
{
    // The folder "missing" is never created, so the file cannot be written there.
    Form.DocumentSaving->FChooseSaveFile = [this](const QString&) { return Folder.filePath("missing/other.pdf"); };
    EXPECT_FALSE(Form.DocumentSaving->SaveAs());
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains("other.pdf")) << Errors[0].toStdString();
    EXPECT_TRUE(Form.Editing->GetDocumentEditor().IsModified());
    EXPECT_EQ(test::ReadFile(FormFile.toStdString()), Original);
    // Giving the changes up lets the document go.
    Answer = TDocumentSaving::aDiscard;
    EXPECT_TRUE(Form.DocumentSaving->ConfirmSetAside());
}

} // namespace
} // namespace quillan
