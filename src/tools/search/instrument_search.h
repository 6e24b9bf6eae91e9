#pragma once

#include "link/line/comm_facility.h"
#include "link/line/line_settings.h"
#include "link/traffic/traffic_event.h"
#include "search_plan.h"

#include <QObject>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace tirno {

class Line;

// An instrument that gave a valid poll reply.
struct FoundInstrument {
    LineSettings settings{};
    // Its own address: the one its reply carries, or for an answer to 255 what its ADD
    // register holds.
    int address = 0;
    // It was found by its answer to 255.
    bool answers255 = false;
};

// What one line setting gave.
struct SettingReport {
    LineSettings settings{};
    // The port would not take the setting (the system's words); nothing was sent at it.
    QString refusedBecause;
    std::vector<FoundInstrument> found;
    // Addresses answered with an exception: something is there, but it will not be read.
    std::vector<std::pair<int, std::uint8_t>> exceptions;
    // Addresses at which bytes came back but no valid reply.
    int garbledAddresses = 0;
    qint64 elapsedMs = 0;

    bool refused() const { return !refusedBecause.isEmpty(); }
    bool answered() const { return !found.empty() || !exceptions.empty(); }
};

struct SearchSummary {
    std::vector<FoundInstrument> found;
    std::vector<SettingReport> settings; // every setting tried, refused ones included
    bool cancelled = false;
    // Why the search ended early because the port could not be used at all; empty else.
    QString failure;
    qint64 elapsedMs = 0;
};

// Searches one port for instruments: at each line setting of a plan it polls its addresses
// (255, then 1 to 247, unless given fewer) with the panel's own poll request (function 3, a read)
// and nothing else, and takes a valid reply as an instrument found, at the address the reply
// carries. The instruments on one bus share its line setting, so the search ends with the setting
// at which something answered.
//
// It drives the facility it is given (the real port) and owns it while it runs: each
// setting is a close and an open. A setting the port refuses is reported and skipped; a
// port that cannot be opened at all (missing, forbidden, held) ends the search.
//
// The line decides when the next request may go (Line, at the search's pace: an address
// that gets nothing costs only the time to an answer's first byte). A slow instrument's
// answer may begin after the next request went out and, on a 2-wire bus, be spoilt by it:
// when bytes come back that are no valid reply, the addresses just polled are asked again,
// each given as long to answer as those bytes took, before the search goes on.
//
// Event-driven like the panel: every call returns at once; the search runs from the line's
// events.
class InstrumentSearch final : public QObject {
    Q_OBJECT
public:
    explicit InstrumentSearch(CommFacility& comm, QObject* parent = nullptr);
    ~InstrumentSearch() override;

    // The response time-out: the longest an instrument may take to begin its answer.
    void setResponseTimeoutMs(int ms) { responseTimeoutMs_ = ms; }
    // Told of every frame that comes back, with the verdict on it (the trace of --scan).
    void setTrafficObserver(TrafficObserver* observer) { traffic_ = observer; }

    // Starts on `device` over `plan`, polling `addresses` at each setting in that order; does
    // nothing while a search runs.
    void start(const QString& device, std::vector<LineSettings> plan, EchoMode echo,
               std::vector<std::uint8_t> addresses = searchAddresses());
    // Ends the search at once and closes the port; finished() follows, cancelled.
    void cancel();
    bool running() const { return running_; }

    // Polls done so far (a refused setting counts all its addresses) and in all.
    int pollsDone() const { return pollsDone_; }
    int pollsInAll() const { return static_cast<int>(plan_.size() * addresses_.size()); }
    // The time the rest takes if nothing more comes back.
    qint64 msLeft() const;

signals:
    void settingStarted(const tirno::LineSettings& settings);
    void settingEnded(const tirno::SettingReport& report);
    void instrumentFound(const tirno::FoundInstrument& instrument);
    // After every address.
    void progressed();
    void finished(const tirno::SearchSummary& summary);

private:
    struct Asked {
        std::uint8_t address = 0;
        qint64 sentMs = 0;
        bool again = false;
        bool answered = false;
        bool garbled = false;
    };
    struct AskAgain {
        std::uint8_t address = 0;
        int turnaroundMs = 0;
    };

    void startSetting();
    void endSetting();
    void askNext();
    void ask(std::uint8_t address, bool again);
    void receive();
    void frameEnded(const ReceivedFrame& frame);
    void lineFree();
    void askAgainAfter(const ReceivedFrame& frame);
    void take(const FoundInstrument& instrument);
    void note(const ReceivedFrame& frame);
    void finish(const QString& failure = {});
    const LineSettings& setting() const { return plan_[settingIndex_]; }

    CommFacility& comm_;
    Line& line_;
    TrafficObserver* traffic_ = nullptr;
    int responseTimeoutMs_;
    QString device_;
    std::vector<LineSettings> plan_;
    std::vector<std::uint8_t> addresses_;
    std::size_t settingIndex_ = 0;
    std::size_t addressIndex_ = 0;
    int pollsDone_ = 0;
    bool running_ = false;
    qint64 startedMs_ = 0;
    qint64 settingStartedMs_ = 0;
    // The request out, and the sweep's requests of this setting, newest last.
    std::optional<Asked> out_;
    std::vector<Asked> swept_;
    std::deque<AskAgain> askAgain_;
    std::vector<std::uint8_t> askedAgain_;
    SettingReport report_;
    SearchSummary summary_;
    QMetaObject::Connection onComm_;
    QMetaObject::Connection frameEnded_;
    QMetaObject::Connection lineFree_;
};

} // namespace tirno
