// quillan: the viewer program. It makes the main window, which opens the first command-line
// argument, and runs until the window closes.

#include "QuillanPictures.h"
#include "QuillanSettings.h"
#include "QuillanSkin.h"
#include "Unit2.h"
#include "pdf/render/PDFEngine.h"
#include "viewer/PDFViewerFileName.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillan"));
    QApplication::setApplicationName(QStringLiteral("Quillan"));
    QApplication::setDesktopFileName(QStringLiteral("quillan"));
    QApplication::setWindowIcon(quillan::ApplicationIcon());
    quillan::ApplyQuillanSkin(application);
    quillan::PDFInitializeEngine();

    // The arguments as the bytes they are: a file name that is not UTF-8 still opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(quillan::PDFViewerDecodeFileName(argv[i]));
    quillan::TForm2 Form2(quillan::TQuillanSettings::Load());
    Form2.show();
    Form2.FormShow(arguments, QApplication::applicationDirPath(),
                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return application.exec();
}
