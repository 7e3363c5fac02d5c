#include "Design.h"
#include "DisplayCheck.h"
#include "FontSetUp.h"
#include "KwintopStyle.h"
#include "OrderlyExit.h"
#include "Pictures.h"
#include "Program.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // A write past the player's file-size limit then fails like any other
    // failed write, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    const kwintop::DisplayCheck display(argc, argv);
    if (!display.reachable())
        return 1;
    kwintop::FontSetUp fonts;
    QApplication app(argc, argv);
    kwintop::KwintopStyle::install();
    QApplication::setWindowIcon(kwintop::Pictures::programIcon());
    kwintop::design::installFontSubstitutes();

    fonts.wait();
    kwintop::Program program;
    kwintop::OrderlyExit orderlyExit(program);
    program.start();
    return QApplication::exec();
}
