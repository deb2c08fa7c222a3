#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTextStream(stdout) << "Tallix: the main window is not available in this build yet.\n";
    return 0;
}
