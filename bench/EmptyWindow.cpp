// An empty top-level window and nothing else: what any Qt Widgets program
// costs to start, for the benchmark to measure the game against.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(372, 145); // the size of the game's start-up window
    window.show();
    return QApplication::exec();
}
