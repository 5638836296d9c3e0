#include "sample.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Sample sample("");
    sample.show();
    return app.exec();
}
