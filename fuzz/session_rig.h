#pragma once

// The panel's session driven by a script on virtual time, against the test facility, with
// a view and a message box that record, and the invariants a technician relies on checked
// after every event, whenever a frame goes out or an input is taken, and whenever a message
// box comes up. The first breach is printed with the events that led to it, and aborts.
//
// After the script the line goes quiet with the device present and an instrument that
// answers every request; the panel must then be polling (and reading), stopped, or lost and
// watching for the device, never stuck.

#include "expected_requests.h"
#include "line_model.h"
#include "observed_view.h"
#include "observing_facility.h"
#include "scripted_message_box.h"
#include "session/panel_session.h"
#include "session_script.h"
#include "support/fake_comm_facility.h"
#include "support/fake_timer_source.h"
#include "support/fixed_clock.h"
#include "support/virtual_poll_timer.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tirno::fuzzing {

class SessionRig final : private LineListener {
public:
    explicit SessionRig(const ScriptLine& line);
    SessionRig(const SessionRig&) = delete;
    SessionRig& operator=(const SessionRig&) = delete;
    ~SessionRig() override;

    // Runs every event of the script, then the quiet line.
    void play(SessionScript& script);

private:
    void run(const ScriptEvent& event, bool underBox);
    void wait(int ms);
    void answer(const Answer& answer);
    void handOver(const std::vector<std::uint8_t>& bytes, const Answer& answer);
    std::vector<std::uint8_t> answerBytes(const Answer& answer) const;
    void arrive(std::vector<std::uint8_t> bytes);
    void click(const Click& click);
    void begain();
    void closeOpen();
    void command(const Click& click);
    void port(const PortEvent& event);
    void lose();
    void markLost();
    void putBack();
    void tick();
    void messageShown(const QString& text);
    void reportLoss();
    void quiet();
    void respond(std::span<const std::uint8_t> request);
    void spoilAnswer();
    void handOverNextPiece();
    void checkQuietEnd(std::int64_t polls, std::int64_t accepted);

    void checkState(const std::string& when);
    bool watchShouldHaveGivenUp() const;
    void checkAfterEvent();
    [[noreturn]] void breach(const std::string& what) const;
    // With TIRNO_FUZZ_TRACE set, each event, frame sent, arrival and input as it happens.
    void trace(const char* what, std::span<const std::uint8_t> bytes) const;

    // LineListener
    void arriving(std::span<const std::uint8_t> bytes) override;
    void sent(std::span<const std::uint8_t> frame) override;
    void outputOnClosedPort(std::span<const std::uint8_t> frame) override;
    void outputFailed() override;
    void taken(std::span<const std::uint8_t> input) override;
    void emptied() override;
    void portChanged(bool open) override;
    void openRefused() override;
    void capacitySet(std::size_t bytes) override;

    qint64 now() const { return timers_.nowMs(); }
    int lineMs(std::size_t characters) const;

    ScriptLine line_;
    bool tracing_ = false;
    testing::FakeTimerSource timers_;
    testing::FakeCommFacility fake_{timers_};
    ObservingFacility comm_{fake_, *this};
    testing::VirtualPollTimer timer_{timers_, [this] { tick(); }};
    ObservedView view_;
    ScriptedMessageBox box_;
    testing::FixedClock clock_;
    PanelSession session_{comm_, timer_, view_, box_, clock_, timers_};
    LineModel model_;
    ExpectedRequests expected_;
    std::unique_ptr<OneShotTimer> lossReport_;
    std::unique_ptr<OneShotTimer> piece_;

    SessionScript* script_ = nullptr;
    std::vector<std::pair<qint64, ScriptEvent>> trail_;
    std::uint8_t addressPick_ = 0;
    std::uint8_t delayPick_ = 0;
    std::array<bool, 5> ranges_{};
    std::vector<std::uint8_t> lastFrame_;
    qint64 lastSentMs_ = 0;
    std::vector<std::uint8_t> lastWrite_;

    // Where the script stands: inside "Begain", inside a click, under a box, handing over.
    bool inBegain_ = false;
    bool inClick_ = false;
    int boxBudget_ = 0;
    int boxDepth_ = 0;
    int boxEvents_ = 0;
    int arrivalDepth_ = 0;
    qint64 arrivalMs_ = -1;
    std::deque<std::vector<std::uint8_t>> deferred_;
    int framesSent_ = 0;
    int writesSent_ = 0;
    int opens_ = 0;
    int opensAtQuiet_ = 0;

    // The port's loss as the line knows it, and what the watch can have seen since.
    bool lost_ = false;
    bool lossUnreported_ = false;
    bool pollingWhenLost_ = false;
    bool reopenedByWatch_ = false;
    qint64 watchSinceMs_ = 0;
    std::optional<qint64> absentSinceMs_;
    bool seenGone_ = false;
    // The device was away at some moment since, however briefly: without that the watch
    // has no reason to reopen the port.
    bool mayHaveSeenGone_ = false;
    bool watchGaveUp_ = false;
    // Every open refused since then (until the adapter is pulled), and when the device last
    // came back.
    std::optional<qint64> refusingSinceMs_;
    qint64 backMs_ = 0;

    // The inputs that passed the reply test: since "Reset", ever, and the last one.
    std::int64_t expectedIn_ = 0;
    std::int64_t lastIn_ = 0;
    std::int64_t acceptedEver_ = 0;
    std::vector<std::uint8_t> lastAccepted_;
    std::int64_t correctionsChecked_ = 0;
    std::int64_t settingsChecked_ = 0;

    // The instrument once the script has gone quiet.
    bool quiet_ = false;
    std::size_t quietPieceBytes_ = 14;
    int quietGapMs_ = 1;
    std::deque<std::uint8_t> answering_;
    bool answeringPoll_ = false;
    std::int64_t repliesHandedOver_ = 0;
    bool answerSpoilt_ = false;
    int pollAnswersSpoilt_ = 0;
    qint64 answerStartsMs_ = 0;
    qint64 answerEndsMs_ = 0;
};

} // namespace tirno::fuzzing
