/*
 * Each paint event builds the triangle anew from literals, normalises its corner normals, then
 * draws the edges and a line from each corner along its normal; no state is kept between paints.
 */
#include "MainWindow.h"

#include "PhongTriangle.h"

#include <QPainter>
#include <QString>

namespace {

// In pixels, as the normals have length 1 when it is applied: corner 1's line runs from (175, 220)
// to (175, 270).
const float kNormalLength = 50.0f;

}  // namespace

MainWindow::MainWindow()
    : QWidget(nullptr, Qt::WindowFlags())
{
}

MainWindow::~MainWindow()
{
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(20, 20, QString(kGreeting));

    // The constructor sets no field; each normal's z is not drawn but must be assigned, as
    // normalize() reads it.
    PhongTriangle triangle;
    triangle.positions[0].x = 100.0f;
    triangle.positions[0].y = 100.0f;
    triangle.positions[0].z = 50.0f;
    triangle.positions[1].x = 175.0f;
    triangle.positions[1].y = 220.0f;
    triangle.positions[1].z = 50.0f;
    triangle.positions[2].x = 250.0f;
    triangle.positions[2].y = 100.0f;
    triangle.positions[2].z = 50.0f;
    triangle.normals[0].x = -0.5f;
    triangle.normals[0].y = -0.5f;
    triangle.normals[0].z = 0.0f;
    triangle.normals[1].x = 0.0f;
    triangle.normals[1].y = 1.0f;
    triangle.normals[1].z = 0.0f;
    triangle.normals[2].x = 0.5f;
    triangle.normals[2].y = -0.5f;
    triangle.normals[2].z = 0.0f;

    // Normalised afresh from the literals on every paint, never twice.
    triangle.normals[0].normalize();
    triangle.normals[1].normalize();
    triangle.normals[2].normalize();

    const vec3* p = triangle.positions;
    const vec3* n = triangle.normals;
    // The int conversions truncate toward zero, as the integer drawing calls expect.
    painter.drawLine(int(p[0].x), int(p[0].y), int(p[1].x), int(p[1].y));
    painter.drawLine(int(p[1].x), int(p[1].y), int(p[2].x), int(p[2].y));
    painter.drawLine(int(p[2].x), int(p[2].y), int(p[0].x), int(p[0].y));
    // Corner 0's normal (-0.5, -0.5) becomes about (-0.707, -0.707), so its line ends at 100 -
    // 35.36 = 64.64, cut to (64, 64).
    for (int i = 0; i < 3; ++i)
        painter.drawLine(int(p[i].x), int(p[i].y), lineEndCoordinate(p[i].x, kNormalLength, n[i].x),
                         lineEndCoordinate(p[i].y, kNormalLength, n[i].y));
}
