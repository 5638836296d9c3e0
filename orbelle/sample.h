#ifndef ORBELLE_SAMPLE_H
#define ORBELLE_SAMPLE_H

#include "gl_widget_base.h"

// Draws every filled slot of normalTable as a short radial line in a fixed perspective view.
class Sample : public GLWidgetBase
{
public:
    // Fills normalTable before the first paint; the name is not read.
    explicit Sample(const char* name);
    ~Sample() override;

protected:
    void paintGL() override;
};

#endif
