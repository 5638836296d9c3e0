/*
 * Builds a parentless QWidget with default window flags and nothing more.
 */
#include "editor.h"

Editor::Editor()
    : QWidget(nullptr, Qt::WindowFlags())
{
}

Editor::~Editor()
{
}
