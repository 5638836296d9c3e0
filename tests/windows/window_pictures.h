#ifndef TESTS_WINDOW_PICTURES_H
#define TESTS_WINDOW_PICTURES_H

#include <QImage>

// What a captured frame of each program must show, checked with gtest's EXPECT_* macros.

// The viewer's picture in a frame of any size: a white background, with strokes that reach every
// edge and are their own mirror images.
void expectStrokesFillTheWindow(const QImage& frame);

// The sketch in a frame drawn at the given device pixel ratio: its six lines and "Hello", and
// nothing else.
void expectTheSketch(const QImage& frame, double ratio);

#endif
