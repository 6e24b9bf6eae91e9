#pragma once

// The real panel window on a real serial device through the real QSerialPort facility,
// with the program's own message boxes (each text recorded); for tests across a
// pseudo-terminal.

#include "link/line/qt_comm_facility.h"
#include "link/traffic/frame_trace.h"
#include "link/traffic/traffic_tap.h"
#include "panel/panel_window.h"
#include "support/shown_message_boxes.h"

#include <QTest>
#include <QTextStream>
#include <optional>

namespace tirno::testing {

struct LivePanel {
    // COM1 opens `device`; the Address field is set to `address`.
    explicit LivePanel(const QString& device, const QString& address = QStringLiteral("255"));
    // The same with the frame trace of `tirno --trace` between the panel and the facility,
    // writing to `trace`: its lines tell what went out and each input's verdict.
    LivePanel(const QString& device, QTextStream& trace,
              const QString& address = QStringLiteral("255"));
    // Closes the boxes left up, before the window they belong to goes.
    ~LivePanel();
    LivePanel(const LivePanel&) = delete;
    LivePanel& operator=(const LivePanel&) = delete;

    void begain() { QTest::mouseClick(c.Command2, Qt::LeftButton); }
    // Waits up to `timeoutMs` until `count` replies were accepted in all.
    bool waitForInCount(std::int64_t count, int timeoutMs = 5000);
    // Waits up to `timeoutMs` for `more` replies beyond those accepted so far.
    bool waitForMoreReplies(std::int64_t more, int timeoutMs = 5000);
    // Clicks `button` as soon as the next reply has been shown. The next poll is then a whole
    // poll interval away, so no reply to a poll sent before the click can arrive behind the
    // click's writes and be taken for the reply that applies their refresh.
    bool clickAfterNextReply(QAbstractButton* button, int timeoutMs = 5000);
    void type(QLineEdit* field, const QString& text);
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // A control by its name on the panel: "Text7", "Command9", "Check11".
    template <typename Control> Control* control(const char* name) const {
        return window.findChild<Control*>(QString::fromLatin1(name));
    }
    // The texts of the named fields, in the order named.
    QStringList texts(const QStringList& fields) const;
    // The facility the window talks to: the trace when there is one, else the real one.
    CommFacility& panelFacility() { return tap ? static_cast<CommFacility&>(*tap) : comm; }

    QtCommFacility comm;
    std::optional<TrafficTap> tap;
    std::optional<FrameTrace> frameTrace;
    ShownMessageBoxes messages;
    SystemClock clock;
    PanelWindow window;
    const PanelControls& c;
};

} // namespace tirno::testing
