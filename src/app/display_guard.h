#pragma once

namespace tirno {

// Guards the construction of the application object against a missing display. When no
// platform plugin can start (no DISPLAY or WAYLAND_DISPLAY, a display that does not answer,
// a missing plugin), Qt reports it through qFatal and aborts, after a screenful of plugin
// warnings. While a guard lives, Qt's messages are held back; a fatal one is replaced by a
// single line on standard error naming the display, Qt's own reason and the way out, and the
// process exits with status 1. Once the application stands, release() hands the held
// messages to the previous handler and restores it.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    void release();

private:
    bool active_ = true;
};

} // namespace tirno
