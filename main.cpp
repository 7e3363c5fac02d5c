#include "Design.h"
#include "KwintopStyle.h"
#include "Program.h"

#include <QApplication>
#include <QIcon>

#include <csignal>

int main(int argc, char* argv[])
{
    // A write past the player's file-size limit then fails like any other
    // failed write, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    kwintop::KwintopStyle::install();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/kwintop.png")));
    kwintop::design::installFontSubstitutes();

    kwintop::Program program;
    program.start();
    return QApplication::exec();
}
