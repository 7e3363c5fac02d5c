#include "Design.h"
#include "KwintopStyle.h"
#include "Pictures.h"
#include "Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    kwintop::KwintopStyle::install();
    QApplication::setWindowIcon(kwintop::Pictures::programIcon());
    kwintop::design::installFontSubstitutes();

    kwintop::Program program;
    program.start();
    return QApplication::exec();
}
