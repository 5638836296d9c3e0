#include "window_pictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QLine>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

bool isDark(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// True when a dark pixel lies within radius pixels of (x, y).
bool darkNear(const QImage& image, int x, int y, int radius = 1)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (image.rect().contains(px, py) && isDark(image.pixel(px, py)))
                return true;
        }
    return false;
}

}  // namespace

// The viewer's picture in a frame of any size: white, with strokes that reach every edge and are
// their own mirror images. GL draws its lines one device pixel wide at every device pixel ratio,
// so the number of dark pixels grows with the window's sides, not its area: some 2.3 of them per
// pixel of width and of height, whatever the ratio and size.
void expectStrokesFillTheWindow(const QImage& frame)
{
    QRect darkBounds;
    int dark = 0;
    int white = 0;
    int mirrored = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            white += pixel == qRgb(255, 255, 255);
            if (!isDark(pixel))
                continue;
            ++dark;
            darkBounds |= QRect(x, y, 1, 1);
            mirrored += darkNear(frame, frame.width() - 1 - x, y) && darkNear(frame, x, frame.height() - 1 - y);
        }
    const int pixels = frame.width() * frame.height();
    EXPECT_GT(white, pixels * 8 / 10) << "a white background";
    EXPECT_GT(dark, 2 * (frame.width() + frame.height())) << "dark strokes";
    // The viewport covers the whole window, not the 100x100 corner GLX would default to, nor the
    // window's size in logical pixels.
    EXPECT_LE(darkBounds.left(), frame.width() / 20);
    EXPECT_GE(darkBounds.right(), frame.width() - 1 - frame.width() / 20);
    EXPECT_LE(darkBounds.top(), frame.height() / 20);
    EXPECT_GE(darkBounds.bottom(), frame.height() - 1 - frame.height() / 20);
    EXPECT_GT(mirrored, dark * 97 / 100) << "left-right and top-bottom mirror images";
}

// The sketch in a frame drawn at the given device pixel ratio: Qt scales every coordinate, the
// pen's width and the text by it, so each line lies within the ratio's pixels of its scaled
// points, and nothing but the lines and "Hello" leaves the background.
void expectTheSketch(const QImage& frame, double ratio)
{
    const QLine lines[] = {
        {100, 100, 175, 220}, {175, 220, 250, 100}, {250, 100, 100, 100},
        {100, 100, 64, 64},   {175, 220, 175, 270}, {250, 100, 285, 64},
    };
    const int radius = int(std::ceil(ratio));
    const auto scaled = [ratio](double logical) { return int(std::lround(logical * ratio)); };
    // Qt draws "Hello" on a baseline at y = 20 from x = 20; its glyphs stay in this box.
    const QRect textBox(scaled(18), scaled(4), scaled(60), scaled(22));

    std::vector<bool> onSomeLine(size_t(frame.width() * frame.height()), false);
    for (const QLine& line : lines) {
        SCOPED_TRACE(QString("line to (%1, %2)").arg(line.x2()).arg(line.y2()).toStdString());
        const int steps = scaled(std::max(std::abs(line.dx()), std::abs(line.dy())));
        int covered = 0;
        for (int i = 0; i <= steps; ++i) {
            const int x = scaled(line.x1() + double(line.dx()) * i / steps);
            const int y = scaled(line.y1() + double(line.dy()) * i / steps);
            covered += darkNear(frame, x, y, radius);
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (frame.rect().contains(x + dx, y + dy))
                        onSomeLine[size_t((y + dy) * frame.width() + x + dx)] = true;
        }
        EXPECT_EQ(covered, steps + 1) << "every step of the line is drawn";
    }

    int textPixels = 0;
    int strayPixels = 0;
    const QRgb background = frame.pixel(frame.width() - 1, frame.height() - 1);
    EXPECT_GT(qGray(background), 200) << "a light background, whatever the display's depth";
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) == background)
                continue;
            if (textBox.contains(x, y))
                textPixels += isDark(frame.pixel(x, y));
            else if (!onSomeLine[size_t(y * frame.width() + x)])
                ++strayPixels;
        }
    EXPECT_GT(textPixels, int(40 * ratio * ratio)) << "\"Hello\" near (20, 20)";
    EXPECT_EQ(strayPixels, 0) << "nothing else is drawn";
}
