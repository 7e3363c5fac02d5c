#include "Design.h"
#include "FontSetUp.h"
#include "KwintopStyle.h"
#include "Pictures.h"
#include "Program.h"

#include <QApplication>

int main(int argc, char* argv[])
{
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
