// quillan: the viewer. Until the main window exists, a plain window hosts the viewer control
// and shows the file named on the command line.

#include "pdf/render/PDFEngine.h"
#include "viewer/PDFViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>

#include <exception>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillan"));
    quillan::PDFInitializeEngine();

    QMainWindow window;
    auto* viewer = new quillan::TPDFViewer(&window);
    window.setCentralWidget(viewer);
    window.setWindowTitle(QStringLiteral("Quillan"));
    const QSize available = window.screen() ? window.screen()->availableSize() : QSize(1280, 900);
    window.resize(std::min(1000, available.width()), std::min(1100, available.height()));
    window.show();
    viewer->setFocus();

    // Further arguments are ignored.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString path = arguments.at(1);
        try {
            viewer->LoadFromFile(path.toStdString());
            window.setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Quillan"));
        } catch (const std::exception& error) {
            QMessageBox::critical(&window, QStringLiteral("Quillan"), QString::fromUtf8(error.what()));
        }
    }
    return application.exec();
}
