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
    program.start();
    return QApplication::exec();
}
