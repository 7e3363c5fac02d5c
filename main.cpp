#include "Design.h"
#include "Program.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion")); // paints buttons in their own colours
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/kwintop.png")));
    kwintop::design::installFontSubstitutes();

    kwintop::Program program;
    program.start();
    return QApplication::exec();
}
