#include "CommandLine.h"
#include "DesktopIdentity.h"
#include "Design.h"
#include "DisplayCheck.h"
#include "FontSetUp.h"
#include "KwintopStyle.h"
#include "OrderlyExit.h"
#include "Pictures.h"
#include "Program.h"

#include <QApplication>

#include <csignal>
#include <optional>

int main(int argc, char* argv[])
{
    if (const auto status = kwintop::CommandLine::answer(argc, argv))
        return *status;
    // A write past the player's file-size limit then fails like any other
    // failed write, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    std::optional<kwintop::DisplayCheck> display(std::in_place, argc, argv);
    if (!display->reachable())
        return 1;
    kwintop::FontSetUp fonts;
    kwintop::DesktopIdentity identity(argc, argv);
    QApplication app(identity.argc(), identity.argv());
    // Qt has a connection of its own now, so the server no longer needs the
    // check's to stay up.
    display.reset();
    // The menu entry's id, by which desktops group the game's windows and
    // find its icon: the Wayland app_id and the X11 WM_CLASS.
    identity.apply();
    kwintop::KwintopStyle::install();
    QApplication::setWindowIcon(kwintop::Pictures::programIcon());
    kwintop::design::installFontSubstitutes();

    fonts.wait();
    kwintop::Program program;
    kwintop::OrderlyExit orderlyExit(program);
    program.start();
    return QApplication::exec();
}
