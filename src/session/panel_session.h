#pragma once

// The panel's state machine without a widget: the link, the poll cycle, the acceptance of
// replies, the counters, the refresh flags and the write commands. The window forwards each
// of its handlers here with the texts the handler reads, and shows what the session hands
// to its PanelView.
//
// Everything runs on the UI thread, one call at a time; every call returns at once and
// never waits for the line.

#include "clock.h"
#include "link/comm_facility.h"
#include "link_configuration.h"
#include "message_sink.h"
#include "panel_view.h"
#include "poll_counters.h"
#include "poll_timer.h"
#include "port_failure_notice.h"
#include "refresh_flags.h"
#include "write_transaction.h"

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

private:
    void configure(const LinkConfiguration& link);
    bool open();
    void sendPoll(const QString& addressText);
    void accept(const std::vector<std::uint8_t>& input, bool anyRangeTicked);

    CommFacility& comm_;
    PollTimer& pollTimer_;
    PanelView& view_;
    MessageSink& messages_;
    const Clock& clock_;
    PollCounters counters_;
    RefreshFlags flags_;
    PortFailureNotice portFailure_;
    WriteTransaction writes_;
};

} // namespace tirno
