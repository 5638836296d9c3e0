#ifndef TRIVANE_MAINWINDOW_H
#define TRIVANE_MAINWINDOW_H

#include <QWidget>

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
