#pragma once

#include "link/line/comm_facility.h"
#include "link/line/line_settings.h"
#include "search_plan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tirno {

// An instrument that gave a valid poll reply.
struct FoundInstrument {
    LineSettings settings{};
    // Its own address: the one polled, or for an answer to 255 what its ADD register holds.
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
// and nothing else, and takes a valid reply as an instrument found. The instruments on one bus
// share its line setting, so the search ends with the setting at which something answered.
//
// It drives the facility it is given (the real port) and owns it while it runs: each
// setting is a close and an open. A setting the port refuses is reported and skipped; a
// port that cannot be opened at all (missing, forbidden, held) ends the search.
//
// Event-driven like the panel: every call returns at once; the search runs from the
// facility's events and its own timer.
class InstrumentSearch final : public QObject {
    Q_OBJECT
public:
    explicit InstrumentSearch(CommFacility& comm, QObject* parent = nullptr);

    // Starts on `device` over `plan`, polling `addresses` at each setting in that order; does
    // nothing while a search runs.
    void start(const QString& device, std::vector<LineSettings> plan, EchoMode echo,
               std::vector<std::uint8_t> addresses = searchAddresses());
    // Ends the search at once and closes the port; finished() follows, cancelled.
    void cancel();
    bool running() const { return phase_ != Phase::Idle; }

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
    // Answer: a request is out and its answer awaited; Gap: the silence after an answer.
    enum class Phase { Idle, Answer, Gap };

    void startSetting();
    void endSetting();
    void pollAddress();
    void receive();
    void waitOver();
    void addressDone(bool heard);
    std::span<const std::uint8_t> heardBeyondEcho() const;
    bool judgeHeard();
    void take(const FoundInstrument& instrument);
    void finish(const QString& failure = {});
    const LineSettings& setting() const { return plan_[settingIndex_]; }

    CommFacility& comm_;
    QString device_;
    QTimer wait_;
    QElapsedTimer sinceRequest_;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceSetting_;
    std::vector<LineSettings> plan_;
    std::vector<std::uint8_t> addresses_;
    std::size_t settingIndex_ = 0;
    std::size_t addressIndex_ = 0;
    int pollsDone_ = 0;
    Phase phase_ = Phase::Idle;
    std::vector<std::uint8_t> request_;
    std::vector<std::uint8_t> heard_;
    SettingReport report_;
    SearchSummary summary_;
};

} // namespace tirno
