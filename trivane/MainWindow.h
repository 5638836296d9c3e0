#ifndef TRIVANE_MAINWINDOW_H
#define TRIVANE_MAINWINDOW_H

#include <QWidget>

// The text the window paints above the triangle.
inline constexpr char kGreeting[] = "Hello";

// Paints "Hello", one triangle and its three normalised vertex normals at fixed pixel positions.
class MainWindow : public QWidget
{
public:
    MainWindow();
    ~MainWindow() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif
