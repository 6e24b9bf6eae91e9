#include "instrument_search.h"

#include "link/line/line.h"
#include "link/ports/serial_port_check.h"
#include "protocol/input_verdict.h"
#include "protocol/register_map.h"
#include "protocol/requests.h"
#include "search_timing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>

namespace tirno {
namespace {

struct InstrumentSearchTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::InstrumentSearch)
};

constexpr int BufferBytes = 1024;
constexpr std::size_t RequestBytes = 8;
constexpr std::uint8_t AnyAddress = 255;
// Spoilt bytes may be the late answer of any of the last addresses: at 9600, 16 of them
// reach back about 780 ms, beyond slow firmware's 500 ms, with the reply's own line time
// for an adapter that hands it over whole. The sweep asks at most this many again.
constexpr std::size_t MostAskedAgain = 16;
// Beyond the time those bytes took: a quarter more, and what an adapter's timing varies.
constexpr int AskAgainMarginMs = 10;

// Why the port would not open, in the panel's words: a path that can be no serial port (a
// file, a directory, /dev/null) is named so, not by the system's "Inappropriate ioctl for
// device".
QString openRefusal(const CommFacility& comm) {
    if (const auto refusal = notASerialPort(comm.device())) {
        return QStringLiteral("%1 (%2)").arg(NotASerialPortWords, *refusal);
    }
    return comm.lastErrorText();
}

bool isInstrumentAddress(int address) {
    return address >= 1 && address <= 247;
}

// Whom a valid answer came from. An instrument puts its own address in its answers; the
// ADD register says it too, and is the only word on it in an answer to 255 from an
// instrument that repeats the address it was asked at.
int answeringAddress(std::uint8_t replyAddress, int addRegister, std::uint8_t polled) {
    if (replyAddress == AnyAddress) {
        return isInstrumentAddress(addRegister) ? addRegister : AnyAddress;
    }
    return isInstrumentAddress(replyAddress) ? replyAddress : polled;
}

bool isReadRefusal(const ReceivedFrame& frame) {
    return frame.verdict.kind == FrameKind::Exception &&
           frame.bytes[1] == (ReadHoldingRegisters | ExceptionFlag);
}

} // namespace

InstrumentSearch::InstrumentSearch(CommFacility& comm, QObject* parent)
    : QObject(parent), comm_(comm), line_(comm.line()),
      responseTimeoutMs_(LineTimes::DefaultResponseTimeoutMs) {
    onComm_ = connect(&comm_, &CommFacility::onComm, this, &InstrumentSearch::receive);
    frameEnded_ = connect(&line_, &Line::frameEnded, this, &InstrumentSearch::frameEnded);
    lineFree_ = connect(&line_, &Line::free, this, &InstrumentSearch::lineFree);
}

InstrumentSearch::~InstrumentSearch() {
    disconnect(onComm_);
    disconnect(frameEnded_);
    disconnect(lineFree_);
}

// Every frame is wanted, however short: a reply, an exception, noise.
void InstrumentSearch::start(const QString& device, std::vector<LineSettings> plan, EchoMode echo,
                             std::vector<std::uint8_t> addresses) {
    if (running()) {
        return;
    }
    device_ = device;
    plan_ = std::move(plan);
    addresses_ = std::move(addresses);
    settingIndex_ = 0;
    pollsDone_ = 0;
    summary_ = {};
    startedMs_ = line_.nowMs();
    comm_.setPortOpen(false);
    comm_.setCommPort(device);
    comm_.setInputMode(InputMode::Binary);
    comm_.setInputLen(BufferBytes);
    comm_.setInBufferSize(BufferBytes);
    comm_.setOutBufferSize(BufferBytes);
    comm_.setRThreshold(1);
    comm_.setEchoMode(echo);
    line_.setPace(Pace::FirstByte);
    line_.setResponseTimeoutMs(responseTimeoutMs_);
    running_ = true;
    startSetting();
}

void InstrumentSearch::cancel() {
    if (!running()) {
        return;
    }
    summary_.cancelled = true;
    finish();
}

qint64 InstrumentSearch::msLeft() const {
    if (!running()) {
        return 0;
    }
    const LineTimes& times = line_.times();
    const int perAddressMs = times.firstByteDueMs(
        RequestBytes, line_.turnaroundMs().value_or(LineTimes::FastTurnaroundMs));
    qint64 ms = static_cast<qint64>(addresses_.size() - addressIndex_) * perAddressMs;
    for (const AskAgain& again : askAgain_) {
        ms += times.firstByteDueMs(RequestBytes, again.turnaroundMs);
    }
    if (!report_.answered()) {
        for (std::size_t i = settingIndex_ + 1; i < plan_.size(); ++i) {
            ms += silentSettingMs(plan_[i], addresses_.size());
        }
    }
    return ms;
}

// A setting the port refuses costs nothing: the next one is tried at once.
void InstrumentSearch::startSetting() {
    while (settingIndex_ < plan_.size()) {
        report_ = SettingReport{setting(), {}, {}, {}, 0, 0};
        settingStartedMs_ = line_.nowMs();
        comm_.setPortOpen(false);
        comm_.setSettings(lineSettingsText(setting()));
        comm_.setPortOpen(true);
        if (comm_.portOpen()) {
            addressIndex_ = 0;
            swept_.clear();
            askAgain_.clear();
            askedAgain_.clear();
            emit settingStarted(setting());
            askNext();
            return;
        }
        if (comm_.lastError() != PortError::SettingsRefused) {
            finish(
                InstrumentSearchTexts::tr("cannot open %1: %2").arg(device_, openRefusal(comm_)));
            return;
        }
        report_.refusedBecause = comm_.lastErrorText();
        pollsDone_ += static_cast<int>(addresses_.size());
        summary_.settings.push_back(report_);
        emit settingEnded(report_);
        emit progressed();
        if (!running()) {
            return;
        }
        ++settingIndex_;
    }
    finish();
}

// The instruments on one bus share its setting: once something answered, the rest of the
// plan would only find silence.
void InstrumentSearch::endSetting() {
    report_.elapsedMs = line_.nowMs() - settingStartedMs_;
    summary_.settings.push_back(report_);
    emit settingEnded(report_);
    if (!running()) {
        return;
    }
    if (report_.answered()) {
        finish();
        return;
    }
    ++settingIndex_;
    startSetting();
}

// Addresses to ask again go first, each given the time its lost answer took.
void InstrumentSearch::askNext() {
    if (!running()) {
        return;
    }
    if (!askAgain_.empty()) {
        const AskAgain again = askAgain_.front();
        askAgain_.pop_front();
        line_.allowTurnaroundForNextRequest(again.turnaroundMs);
        ask(again.address, true);
        return;
    }
    if (addressIndex_ == addresses_.size()) {
        endSetting();
        return;
    }
    ask(addresses_[addressIndex_], false);
}

// What waited from before this request answers no question of this one.
void InstrumentSearch::ask(std::uint8_t address, bool again) {
    const RequestFrame request = buildPollRequest(address);
    comm_.setInBufferCount(0);
    if (!comm_.output(request)) {
        finish(
            InstrumentSearchTexts::tr("cannot send to %1: %2").arg(device_, comm_.lastErrorText()));
        return;
    }
    out_ = Asked{address, line_.nowMs(), again, false, false};
}

void InstrumentSearch::receive() {
    if (!running()) {
        return;
    }
    switch (comm_.commEvent()) {
    case CommEvent::PortLost:
        finish(InstrumentSearchTexts::tr("%1 was lost: %2").arg(device_, comm_.lastErrorText()));
        return;
    case CommEvent::Receive:
        comm_.input();
        return;
    case CommEvent::None:
    case CommEvent::ReceiveOverflow:
        return;
    }
}

// A valid reply is an instrument at the address it carries, whichever request it followed;
// an exception to the read is something there that will not be read; anything else (noise,
// a spoilt answer) may hide a slow instrument's answer.
void InstrumentSearch::frameEnded(const ReceivedFrame& frame) {
    if (!running() || !out_) {
        return;
    }
    note(frame);
    Asked& out = *out_;
    const InputVerdict verdict = judgeInput(frame.bytes);
    if (verdict.reading) {
        const bool to255 =
            frame.bytes[0] == AnyAddress || (out.address == AnyAddress && endsTheTurn(frame.role));
        take({setting(), answeringAddress(frame.bytes[0], verdict.reading->ADD, out.address),
              to255});
        out.answered = out.answered || endsTheTurn(frame.role);
    } else if (isReadRefusal(frame)) {
        report_.exceptions.emplace_back(answeringAddress(frame.bytes[0], 0, out.address),
                                        frame.verdict.exceptionCode);
        out.answered = out.answered || endsTheTurn(frame.role);
    } else if (frame.role != FrameRole::OwnEcho) {
        out.garbled = true;
        askAgainAfter(frame);
    }
}

// The request's answer has ended, or its time ran out.
void InstrumentSearch::lineFree() {
    if (!running() || !out_) {
        return;
    }
    const Asked done = *std::exchange(out_, std::nullopt);
    if (!done.again) {
        report_.garbledAddresses += done.garbled && !done.answered ? 1 : 0;
        swept_.push_back(done);
        ++pollsDone_;
        ++addressIndex_;
        emit progressed();
    }
    askNext();
}

// The bytes may be the late answer of any address polled within the response time-out
// before they began: each of those is asked again (once a setting), allowed as long to
// answer as the bytes took after its request, with a margin.
void InstrumentSearch::askAgainAfter(const ReceivedFrame& frame) {
    if (out_->again) {
        return;
    }
    std::vector<Asked> candidates = swept_;
    candidates.push_back(*out_);
    const LineTimes& times = line_.times();
    const int requestMs = times.lineMs(RequestBytes);
    std::size_t taken = 0;
    std::vector<AskAgain> asks;
    for (auto it = candidates.rbegin(); it != candidates.rend() && taken < MostAskedAgain; ++it) {
        const qint64 tookMs = frame.beganMs - (it->sentMs + requestMs);
        if (tookMs > times.responseTimeoutMs()) {
            break;
        }
        const bool known = std::ranges::find(askedAgain_, it->address) != askedAgain_.end() ||
                           std::ranges::any_of(report_.found, [&](const FoundInstrument& f) {
                               return f.address == it->address;
                           });
        if (known || it->answered) {
            continue;
        }
        askedAgain_.push_back(it->address);
        const int allowMs = static_cast<int>(
            std::max<qint64>(LineTimes::FastTurnaroundMs, tookMs + tookMs / 4 + AskAgainMarginMs));
        asks.push_back({it->address, std::min(allowMs, times.responseTimeoutMs())});
        ++taken;
    }
    // Oldest first, as the sweep went.
    askAgain_.insert(askAgain_.end(), asks.rbegin(), asks.rend());
}

// An instrument that answers 255 and its own address is one instrument.
void InstrumentSearch::take(const FoundInstrument& instrument) {
    const bool known = std::ranges::any_of(
        report_.found, [&](const FoundInstrument& f) { return f.address == instrument.address; });
    if (known) {
        return;
    }
    report_.found.push_back(instrument);
    summary_.found.push_back(instrument);
    emit instrumentFound(instrument);
}

void InstrumentSearch::note(const ReceivedFrame& frame) {
    if (traffic_ != nullptr) {
        traffic_->observe({TrafficKind::Received,
                           QDateTime(),
                           frame.bytes,
                           judgeInput(frame.bytes),
                           {},
                           frame.verdict,
                           0});
    }
}

void InstrumentSearch::finish(const QString& failure) {
    running_ = false;
    out_.reset();
    askAgain_.clear();
    comm_.setPortOpen(false);
    line_.setPace(Pace::Exchange);
    summary_.failure = failure;
    summary_.elapsedMs = line_.nowMs() - startedMs_;
    emit finished(summary_);
}

} // namespace tirno
