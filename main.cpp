#include "AccessCodes.h"
#include "Design.h"
#include "KwintopStyle.h"
#include "Program.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    kwintop::KwintopStyle::install();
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
