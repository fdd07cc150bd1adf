// quillan: the viewer program. It makes the main window, which opens the first command-line
// argument, and runs until the window closes.

#include "QuillanPictures.h"
#include "QuillanSettings.h"
#include "QuillanSkin.h"
#include "Unit2.h"
#include "pdf/render/PDFEngine.h"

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

    quillan::TForm2 Form2(quillan::TQuillanSettings::Load());
    Form2.show();
    Form2.FormShow(QApplication::arguments().mid(1), QApplication::applicationDirPath(),
                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return application.exec();
}
