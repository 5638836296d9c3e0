#ifndef COMMON_START_UP_MESSAGES_H
#define COMMON_START_UP_MESSAGES_H

// Qt ends a start it cannot make (no display, no platform plugin, no screen) with a fatal message,
// and a fatal message aborts: a core dump and a status that says the program crashed. From this
// call on, a fatal message from Qt is still written as Qt writes it, and is then followed by one
// line of the program's own, "program: cannot start: what Qt could not do", and exit status 1.
// Call it before the QApplication is constructed; program must outlive the process.
void endFatalStartUpMessagesAs(const char* program);

// Once the window is shown: from then on Qt's fatal messages abort as Qt's do.
void leaveFatalMessagesToQt();

#endif
