#include "AccessCodes.h"
#include "Design.h"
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
    QApplication::setStyle(QStringLiteral("Fusion")); // paints buttons in their own colours
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/kwintop.png")));
    kwintop::design::installFontSubstitutes();

    kwintop::Program program;
    kwintop::AccessCodes::load(program.mod());

    // Until the start-up window offers the choice, "dice" as the only
    // argument opens the dice board; anything else the numbers board.
    const QStringList args = QApplication::arguments();
    const bool dice = args.size() == 2 && args.at(1) == QLatin1String("dice");
    program.start(dice ? kwintop::Program::BoardChoice::Dice : kwintop::Program::BoardChoice::Numbers);
    return QApplication::exec();
}
