#ifndef COMMON_START_UP_MESSAGES_H
#define COMMON_START_UP_MESSAGES_H

// Qt ends a start it cannot make (no display, no platform plugin, no screen, no EGL display) with a
// fatal message, and a fatal message aborts: a core dump and a status that says the program
// crashed. From this call on, such a message (isFailedStart in failed_start.h) is still written as
// Qt writes it, and is then followed by one line of the program's own, "program: cannot start:
// what Qt could not do", and exit status 1. Every other fatal message, a failed assertion among
// them, is left to Qt: written and then aborted on (SIGABRT), as without this call. Call it before
// the QApplication is constructed; program must outlive the process.
void endFailedStartsInOneLine(const char* program);

// Once the window is shown: from then on every fatal message of Qt's aborts as Qt's do.
void leaveFatalMessagesToQt();

#endif
