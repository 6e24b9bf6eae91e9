#pragma once

// The panel's state machine without a widget: the link, the poll cycle, the acceptance of
// replies, the counters, the refresh flags and the write commands. The window forwards each
// of its click and tick handlers here with the texts the handler reads, and shows what the
// session hands to its PanelView. The facility's events come to the session directly.
//
// Everything runs on the UI thread, one call at a time; every call returns at once and
// never waits for the line. Every state change is complete before the technician is told
// of it, so a message box that runs an event loop of its own cannot catch it half-way.

#include "clock.h"
#include "command_record.h"
#include "link/line/comm_facility.h"
#include "link/line/line.h"
#include "link/line/timer_source.h"
#include "link/traffic/traffic_event.h"
#include "link_configuration.h"
#include "message_sink.h"
#include "panel_view.h"
#include "poll_counters.h"
#include "poll_timer.h"
#include "port_failure_notice.h"
#include "port_watch.h"
#include "refresh_flags.h"
#include "write_transaction.h"

#include <array>
#include <memory>
#include <optional>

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
                 const Clock& clock, TimerSource& timers);
    ~PanelSession();
    PanelSession(const PanelSession&) = delete;
    PanelSession& operator=(const PanelSession&) = delete;

    // Whether the line echoes what the panel sends (`--echo`); Auto unless set.
    void setEchoMode(EchoMode mode) {
        echoMode_ = mode;
        comm_.setEchoMode(mode);
    }
    // The response time-out: the longest the instrument may take to begin its answer.
    void setResponseTimeoutMs(int ms) { responseTimeoutMs_ = ms; }
    // Where the session's notes on the line go (the frame trace, the traffic monitor): each
    // input taken with the verdict on it, and the panel's own notes.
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
    // Something waits for the line: a poll held back or writes still to go.
    bool lineQueued() const { return heldPoll_.has_value() || writes_.sending(); }

private:
    // The facility's OnComm event.
    void receive();
    void frameEnded(const ReceivedFrame& frame);
    void lineFree();
    void notePollHeld();
    void noteTurnaround(int ms);
    void configure(const LinkConfiguration& link);
    bool open();
    void opened();
    void poll(const QString& addressText);
    bool sendPoll(const QString& addressText);
    void sendWrite();
    void command(CommandButton button, const WriteList& writes, RefreshFlag flag,
                 const QString& addressText);
    // Tells the observer and the technician of the commands that have ended; whether any had.
    bool reportEndedCommands();
    void accept(const std::vector<std::uint8_t>& input);
    void portFailed(const QString& message);
    void reopenedByWatch();
    void note(TrafficKind kind, const QString& text);
    void noteInput(const std::vector<std::uint8_t>& input, const InputVerdict& verdict);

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
    WriteTransaction writes_;
    PortWatch watch_;
    int responseTimeoutMs_ = LineTimes::DefaultResponseTimeoutMs;
    // A tick's poll held back while the previous answer could still be on the line, with
    // the Address text of its tick.
    std::optional<QString> heldPoll_;
    // The last request sent was a poll.
    bool lastRequestWasPoll_ = false;
    // The port was lost and has not been opened since.
    bool lost_ = false;
    // Polling was on when the port was lost: the watch resumes it.
    bool pollingWhenLost_ = false;
    QMetaObject::Connection onComm_;
    QMetaObject::Connection frameEnded_;
    QMetaObject::Connection lineFree_;
    QMetaObject::Connection turnaround_;
};

} // namespace tirno
