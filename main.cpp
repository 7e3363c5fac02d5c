#include "CommandLine.h"
#include "Design.h"
#include "FontSetUp.h"
#include "KwintopStyle.h"
#include "Pictures.h"
#include "Program.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    if (const auto status = kwintop::CommandLine::answer(argc, argv))
        return *status;
    // A write past the player's file-size limit then fails like any other
    // failed write, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    kwintop::FontSetUp fonts;
    QApplication app(argc, argv);
    // The menu entry's id, by which desktops group the game's windows and
    // find its icon: the Wayland app_id and the X11 WM_CLASS.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kwintop.Kwintop"));
    QCoreApplication::setApplicationName(QStringLiteral("io.github.kwintop.Kwintop"));
    kwintop::KwintopStyle::install();
    QApplication::setWindowIcon(kwintop::Pictures::programIcon());
    kwintop::design::installFontSubstitutes();

    fonts.wait();
    kwintop::Program program;
    program.start();
    return QApplication::exec();
}
