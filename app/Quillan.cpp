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

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before any window system is needed, so that they work without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillan %s\n", QUILLAN_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: quillan [FILE.pdf]\n\nThe Quillan PDF viewer: opens FILE.pdf, or the history of earlier "
                    "documents.\nquillan-cli draws, inspects and searches documents from the command line.\n");
        return 0;
    }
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
