#ifndef TOOLS_MAP_WATCH_H
#define TOOLS_MAP_WATCH_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <sys/types.h>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// Reads the window's _NET_WM_PID into owner (0 when it has none); false when the window is gone.
bool readWindowOwner(Display* display, unsigned long window, pid_t& owner);

// Notes every window mapped on the X display from its construction on, with the _NET_WM_PID of
// the program that owns it, on a thread and a connection of its own: a window that is shown for a
// moment while nobody asks is noted all the same.
class MapWatch
{
public:
    // Takes over a connection of its own (nullptr when none could be made) and watches from
    // before it returns; isWatching() tells whether it does.
    explicit MapWatch(Display* display);
    ~MapWatch();
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool isWatching() const;

    // Whether a window of pid has been mapped since construction, also one that is gone again.
    // A window that vanished before its _NET_WM_PID could be read counts as pid's: whose it was
    // cannot be told, and a check for no window must not pass on a guess.
    bool sawWindowOf(pid_t pid);

private:
    // What is known of one window; the owner is known once its _NET_WM_PID has been read (a
    // window without one, such as a window manager's frame, has owner 0).
    struct Record
    {
        pid_t owner = 0;
        bool ownerKnown = false;
        bool mapped = false;
    };

    void wake();
    void run();
    void handle(const XEvent& event);
    void follow(unsigned long window);
    void noteMapped(unsigned long window);
    void readOwner(unsigned long window);

    Display* display_;
    unsigned long netWmPid_;
    int wake_[2];
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable synced_;
    std::map<unsigned long, Record> windows_;
    unsigned syncsAsked_ = 0;
    unsigned syncsDone_ = 0;
    bool stopping_ = false;
};

#endif
