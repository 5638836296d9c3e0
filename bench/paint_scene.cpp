/*
 * Creates the application and the viewer's widget on the first makeCurrent, not in the
 * constructor, and paintSample and sample dereference that widget, so makeCurrent must have
 * returned an empty string before either is called.
 */
#include "paint_scene.h"

#include "sample.h"
#include "x_display.h"

#include <QApplication>

// Opens the protected paint hook to the benchmark.
class BenchSample : public Sample
{
public:
    BenchSample() : Sample("") {}
    void paint() { paintGL(); }
};

PaintScene::PaintScene(int& argc, char** argv) : argc_(argc), argv_(argv)
{
}

// The widget goes before the application that it needs.
PaintScene::~PaintScene()
{
    sample_.reset();
    application_.reset();
}

std::string PaintScene::makeCurrent()
{
    if (!application_) {
        failure_ = whyNoDisplay();
        // With no display application_ stays null, so the next call asks again; a failed OpenGL
        // check comes after it is set, so that text is kept and returned each time.
        if (!failure_.empty())
            return failure_;
        application_ = std::make_unique<QApplication>(argc_, argv_);
        sample_ = std::make_unique<BenchSample>();
        if (requireOpenGL(*sample_, "orbelle_bench")) {
            sample_->show();
            QApplication::processEvents();
        } else {
            failure_ = "no usable OpenGL context";
        }
    }
    if (failure_.empty())
        sample_->makeCurrent();
    return failure_;
}

void PaintScene::paintSample()
{
    sample_->paint();
}

Sample& PaintScene::sample()
{
    return *sample_;
}
