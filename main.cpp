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
    kwintop::KwintopStyle::install();
    QApplication::setWindowIcon(kwintop::Pictures::programIcon());
    kwintop::design::installFontSubstitutes();

    fonts.wait();
    kwintop::Program program;
    program.start();
    return QApplication::exec();
}
