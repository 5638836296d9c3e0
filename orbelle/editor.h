#ifndef ORBELLE_EDITOR_H
#define ORBELLE_EDITOR_H

#include <QWidget>

// A plain top-level widget, kept for a future editing view; the viewer never creates one.
class Editor : public QWidget
{
public:
    Editor();
    ~Editor() override;
};

#endif
