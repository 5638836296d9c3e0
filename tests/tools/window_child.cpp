// A Qt child for the window tools' tests; Qt's own options (-geometry) go before or after.
//   colour RRGGBB   shows a window filled with that colour until it is closed
//   late MS         shows its window MS milliseconds after start, until it is closed
//   flash           shows its window and exits 1 right after its first paint
//   unmapped        makes its window on the display, never shows it, and exits 3
#include <QApplication>
#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class FilledWindow : public QWidget
{
public:
    FilledWindow(const QColor& colour, bool exitAfterPaint)
        : colour_(colour), exitAfterPaint_(exitAfterPaint)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
        if (exitAfterPaint_)
            QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
    }

private:
    QColor colour_;
    bool exitAfterPaint_;
};

int usage()
{
    std::fprintf(stderr, "usage: window_child colour RRGGBB | late MS | flash | unmapped\n");
    return 102;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
        return usage();
    const QString mode = arguments.at(1);
    const QString value = arguments.size() > 2 ? arguments.at(2) : QString();

    if (mode == "colour" && QColor("#" + value).isValid()) {
        FilledWindow window(QColor("#" + value), false);
        window.show();
        return application.exec();
    }
    if (mode == "late" && value.toInt() > 0) {
        FilledWindow window(Qt::white, false);
        QTimer::singleShot(value.toInt(), &window, [&window] { window.show(); });
        return application.exec();
    }
    if (mode == "flash") {
        // A paint comes after the window is mapped, also where a window manager maps it.
        FilledWindow window(Qt::white, true);
        window.show();
        return application.exec();
    }
    if (mode == "unmapped") {
        FilledWindow window(Qt::white, false);
        window.winId();
        QTimer::singleShot(100, &application, [] { QCoreApplication::exit(3); });
        return application.exec();
    }
    return usage();
}
