#pragma once

// The panel: one window from which a technician opens the serial link, watches the
// instrument's readings and sends its tuning, settings and correction commands.
//
// Everything runs on the UI thread, one handler at a time: the clicks below, the poll
// timer's tick and the serial facility's OnComm event. Each handler reads top to bottom
// as the numbered steps of the instrument's operating procedure.

#include "commands/write_transaction.h"
#include "link/clock.h"
#include "link/comm_facility.h"
#include "link/message_sink.h"
#include "link/poll_counters.h"
#include "link/port_directory.h"
#include "link/port_failure_notice.h"
#include "link/refresh_flags.h"
#include "panel_controls.h"
#include "protocol/reading_view.h"

#include <QTimer>
#include <QWidget>

namespace tirno {

class PanelWindow : public QWidget {
    Q_OBJECT
public:
    PanelWindow(CommFacility& comm, MessageSink& messages, const Clock& clock,
                const PortDirectory& ports, QWidget* parent = nullptr);

    const PanelControls& controls() const { return c_; }
    const RefreshFlags& refreshFlags() const { return flags_; }
    const PollCounters& counters() const { return counters_; }
    QTimer& pollTimer() { return Timer1_; }

    // Link group (link_control.cpp).
    void command2Click(); // "Begain"
    void command3Click(); // "Close/OP"
    void command1Click(); // "Reset"

    // Poll cycle (poll_cycle.cpp).
    void timer1Timer();
    void msComm1OnComm();

    // Live display (reading_display.cpp).
    void showReading(const ReadingView& view);

    // Write buttons (write_buttons.cpp).
    void command8Click();  // "CLEAR"
    void command4Click();  // "RESET"
    void command7Click();  // settings "SAVE"
    void command9Click();  // "gather"
    void command10Click(); // correction "SAVE"
    void command11Click(); // "SAVE_ALL"
    void rangeBoxClick(std::size_t index);

private:
    void startUp();
    void connectHandlers();
    void configurePort();
    bool openPort();
    QString selectedDevice() const;
    QString lineSettings() const;
    void sendPoll();
    void acceptInput(const std::vector<std::uint8_t>& input);
    std::array<bool, 5> rangeTicks() const;

    CommFacility& comm_;
    MessageSink& messages_;
    const Clock& clock_;
    PortDirectory ports_;
    PanelControls c_;
    QTimer Timer1_;
    PollCounters counters_;
    RefreshFlags flags_;
    PortFailureNotice portFailure_;
    WriteTransaction writes_;
};

} // namespace tirno
