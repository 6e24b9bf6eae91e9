#pragma once

// The panel's state machine without a widget: the link, the poll cycle, the acceptance of
// replies, the counters, the refresh flags and the write commands. The window forwards each
// of its handlers here with the texts the handler reads, and shows what the session hands
// to its PanelView.
//
// Everything runs on the UI thread, one call at a time; every call returns at once and
// never waits for the line.

#include "clock.h"
#include "command_record.h"
#include "line_gate.h"
#include "link/comm_facility.h"
#include "link/traffic_event.h"
#include "link_configuration.h"
#include "message_sink.h"
#include "panel_view.h"
#include "poll_counters.h"
#include "poll_timer.h"
#include "port_failure_notice.h"
#include "port_watch.h"
#include "refresh_flags.h"
#include "write_transaction.h"

#include <QTimer>
#include <array>

namespace tirno {

// The five range boxes "R_1".."R_5", ticked or not.
using RangeTicks = std::array<bool, 5>;

// The texts of the settings fields DS_H (Text7), DS_L (Text8), BAUD (Text5), ADD (Text6).
struct SettingsTexts {
    QString dsHigh;
    QString dsLow;
    QString baud;
    QString address;
};

// The six correction fields Text11..Text16: "ONE" upper, "ONE" lower, "TWO" upper, "TWO"
// lower, "THREE" upper, "THREE" lower.
using CorrectionTexts = std::array<QString, 6>;

class PanelSession {
public:
    PanelSession(CommFacility& comm, PollTimer& pollTimer, PanelView& view, MessageSink& messages,
                 const Clock& clock);

    // Whether the line echoes what the panel sends (`--echo`); Auto unless set.
    void setEchoMode(EchoMode mode) {
        echoMode_ = mode;
        comm_.setEchoMode(mode);
    }
    // Where the session's notes on the line go (the frame trace, the traffic monitor).
    void setTrafficObserver(TrafficObserver* observer) { traffic_ = observer; }
    // Told of every write command once it has ended, with the instrument's answers.
    void setCommandObserver(CommandObserver* observer) { commands_ = observer; }

    // Start-up: both refreshes armed; the facility holds `defaults` so that "Close/OP"
    // clicked before any "Begain" opens them.
    void startUp(const LinkConfiguration& defaults);

    // "Begain": configure and open the port, send one poll at once, invert the poll timer.
    void begin(const LinkConfiguration& link, const QString& addressText);
    // "Close/OP": toggle the port with the configuration of the last "Begain".
    void toggleOpen();
    // "Reset": zero the counters and have the next reply refill the settings fields.
    void reset();

    // A tick of the poll timer.
    void tick(const QString& delayText, const QString& addressText);
    // The facility's OnComm event.
    void receive(bool anyRangeTicked);

    // The write commands. Each is refused with a message, sending nothing, when the port is
    // closed, a value does not fit its register or the address does not fit its byte.
    void tuningClear(const QString& addressText);
    void tuningReset(const QString& addressText);
    void saveSettings(const SettingsTexts& texts, const QString& addressText);
    void gather(const RangeTicks& ranges, const QString& addressText);
    void saveCorrection(const CorrectionTexts& texts, const QString& addressText);
    void saveAll(const QString& addressText);

    const PollCounters& counters() const { return counters_; }
    const RefreshFlags& refreshFlags() const { return flags_; }
    bool portLost() const { return lost_; }

private:
    void configure(const LinkConfiguration& link);
    bool open();
    void opened();
    void poll(const QString& addressText);
    void sendPoll(const QString& addressText);
    void sendDeferredPoll();
    void accept(const std::vector<std::uint8_t>& input, bool anyRangeTicked);
    void portFailed(const QString& message);
    void reopenedByWatch();
    void note(TrafficKind kind, const QString& text);

    CommFacility& comm_;
    PollTimer& pollTimer_;
    PanelView& view_;
    MessageSink& messages_;
    const Clock& clock_;
    EchoMode echoMode_ = EchoMode::Auto;
    TrafficObserver* traffic_ = nullptr;
    CommandObserver* commands_ = nullptr;
    PollCounters counters_;
    RefreshFlags flags_;
    PortFailureNotice portFailure_;
    LineGate gate_;
    WriteTransaction writes_;
    PortWatch watch_;
    // A tick's poll held back while the previous poll's reply could still be on the line.
    QTimer deferredPoll_;
    QString deferredAddress_;
    // The last poll sent has had no accepted reply yet.
    bool awaitingReply_ = false;
    // The port was lost and has not been opened since.
    bool lost_ = false;
    // Polling was on when the port was lost: the watch resumes it.
    bool pollingWhenLost_ = false;
};

} // namespace tirno
