#pragma once

// The panel: one window from which a technician opens the serial link, watches the
// instrument's readings and sends its tuning, settings and correction commands.
//
// The window is a view. Each handler, named after its control and event, reads the texts it
// needs and forwards them to the PanelSession, which holds the panel's state and decisions
// and hands back what to show through the PanelView calls.

#include "box_presets.h"
#include "link/line/comm_facility.h"
#include "link/line/qt_timer_source.h"
#include "link/ports/port_directory.h"
#include "panel_controls.h"
#include "qt_poll_timer.h"
#include "session/panel_session.h"
#include "window_title.h"

#include <QWidget>

namespace tirno {

class PanelWindow : public QWidget, private PanelView {
    Q_OBJECT
public:
    // Start-up fills the boxes with their defaults, then with `presets`.
    PanelWindow(CommFacility& comm, MessageSink& messages, const Clock& clock,
                const PortDirectory& ports, const BoxPresets& presets = {},
                QWidget* parent = nullptr);

    const PanelControls& controls() const { return c_; }
    PanelSession& session() { return session_; }
    const RefreshFlags& refreshFlags() const { return session_.refreshFlags(); }
    const PollCounters& counters() const { return session_.counters(); }
    QTimer& pollTimer() { return Timer1_.timer(); }
    // What "Begain" would open now: the Port entry's device and the line settings text.
    LinkConfiguration linkConfiguration() const;

    // The line's verdict, shown in the title.
    void showLineVerdict(const LineVerdict& verdict);

    // Link group (link_control.cpp).
    void command2Click(); // "Begain"
    void command3Click(); // "Close/OP"
    void command1Click(); // "Reset"

    // Poll cycle (poll_cycle.cpp). The facility's OnComm goes to the session directly.
    void timer1Timer();

    // Write buttons (write_buttons.cpp).
    void command8Click();  // "CLEAR"
    void command4Click();  // "RESET"
    void command7Click();  // settings "SAVE"
    void command9Click();  // "gather"
    void command10Click(); // correction "SAVE"
    void command11Click(); // "SAVE_ALL"
    void rangeBoxClick(std::size_t index);

private:
    void startUp(const BoxPresets& presets);
    void connectHandlers();
    QString selectedDevice() const;
    RangeTicks rangeTicks() const;

    // What the session shows (reading_display.cpp, poll_cycle.cpp).
    void showOutCount(std::int64_t count) override;
    void showInCount(std::int64_t count) override;
    void showLamp(Lamp lamp) override;
    void showTime(const QDateTime& now) override;
    void showReading(const ReadingView& reading) override;
    void showCorrectionValues(const ReadingView& reading) override;
    void showSettings(const ReadingView& reading) override;
    void showPortLost(const QString& device) override;
    void showPortBack() override;
    bool anyRangeTicked() const override;

    // Tells the title whether polls go out: the port open and the poll timer on, or a
    // command going out (which switches the timer off until its end).
    void showLinkState();

    CommFacility& comm_;
    PortDirectory ports_;
    PanelControls c_;
    WindowTitle title_{*this};
    QtPollTimer Timer1_;
    QtTimerSource timers_;
    PanelSession session_;
    // The locale's date-and-time form, or a shorter one where that does not fit Text25.
    QString timeFormat_;
    qint64 timeShownSecond_ = -1;
};

} // namespace tirno
