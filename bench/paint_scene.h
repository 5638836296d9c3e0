#ifndef BENCH_PAINT_SCENE_H
#define BENCH_PAINT_SCENE_H

#include <memory>
#include <string>

class QApplication;
class Sample;
class BenchSample;

// The viewer's widget, shown with its real GL context, made on first use: a run that leaves the
// paint rows out needs no display.
class PaintScene
{
public:
    // argc and argv are handed to QApplication when the scene is first used.
    PaintScene(int& argc, char** argv);
    ~PaintScene();
    PaintScene(const PaintScene&) = delete;
    PaintScene& operator=(const PaintScene&) = delete;

    // Shows the widget if it is not shown yet and makes its context current: empty when that
    // worked, else why not.
    std::string makeCurrent();

    // The widget's own paint, Sample::paintGL.
    void paintSample();

    Sample& sample();

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<BenchSample> sample_;
    std::string failure_;
};

#endif
