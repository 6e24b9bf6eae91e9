#include "instrument_search.h"

#include "protocol/frame_verdict.h"
#include "protocol/input_verdict.h"
#include "protocol/register_map.h"
#include "protocol/requests.h"
#include "search_timing.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace tirno {
namespace {

struct InstrumentSearchTexts {
    Q_DECLARE_TR_FUNCTIONS(tirno::InstrumentSearch)
};

constexpr int BufferBytes = 1024;
constexpr std::size_t ExceptionBytes = 5;
// A flood is judged by its newest bytes: a reply, if any, ends it.
constexpr std::size_t HeardBytesKept = 4 * PollReplyLength;
constexpr std::uint8_t AnyAddress = 255;

int milliseconds(double ms) {
    return static_cast<int>(std::ceil(std::max(0.0, ms)));
}

bool isInstrumentAddress(int address) {
    return address >= 1 && address <= 247;
}

// Whom a valid answer came from. An instrument puts its own address in its answers; the
// ADD register says it too, and is the only word on it in an answer to 255 from an
// instrument that repeats the address it was asked at.
int answeringAddress(std::uint8_t polled, std::uint8_t replyAddress, int addRegister) {
    if (polled == AnyAddress) {
        if (isInstrumentAddress(addRegister)) {
            return addRegister;
        }
        return isInstrumentAddress(replyAddress) ? replyAddress : AnyAddress;
    }
    return isInstrumentAddress(replyAddress) ? replyAddress : polled;
}

} // namespace

InstrumentSearch::InstrumentSearch(CommFacility& comm, QObject* parent)
    : QObject(parent), comm_(comm) {
    wait_.setSingleShot(true);
    wait_.setTimerType(Qt::PreciseTimer);
    connect(&wait_, &QTimer::timeout, this, &InstrumentSearch::waitOver);
    connect(&comm_, &CommFacility::onComm, this, &InstrumentSearch::receive);
}

// Every frame is wanted, however short: a reply, an exception, noise.
void InstrumentSearch::start(const QString& device, std::vector<LineSettings> plan, EchoMode echo) {
    if (running()) {
        return;
    }
    device_ = device;
    plan_ = std::move(plan);
    settingIndex_ = 0;
    pollsDone_ = 0;
    summary_ = {};
    sinceStart_.start();
    comm_.setPortOpen(false);
    comm_.setCommPort(device);
    comm_.setInputMode(InputMode::Binary);
    comm_.setInputLen(BufferBytes);
    comm_.setInBufferSize(BufferBytes);
    comm_.setOutBufferSize(BufferBytes);
    comm_.setRThreshold(1);
    comm_.setEchoMode(echo);
    phase_ = Phase::Gap;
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
    double ms = static_cast<double>(SearchAddressCount - addressIndex_) *
                std::ceil(firstByteDueMs(setting()));
    if (!report_.answered()) {
        for (std::size_t i = settingIndex_ + 1; i < plan_.size(); ++i) {
            ms += silentSettingMs(plan_[i]);
        }
    }
    return milliseconds(ms);
}

// A setting the port refuses costs nothing: the next one is tried at once.
void InstrumentSearch::startSetting() {
    while (settingIndex_ < plan_.size()) {
        report_ = SettingReport{setting(), {}, {}, {}, 0, 0};
        sinceSetting_.start();
        comm_.setPortOpen(false);
        comm_.setSettings(lineSettingsText(setting()));
        comm_.setPortOpen(true);
        if (comm_.portOpen()) {
            addressIndex_ = 0;
            emit settingStarted(setting());
            if (running()) {
                pollAddress();
            }
            return;
        }
        if (comm_.lastError() != PortError::SettingsRefused) {
            finish(InstrumentSearchTexts::tr("cannot open %1: %2")
                       .arg(device_, comm_.lastErrorText()));
            return;
        }
        report_.refusedBecause = comm_.lastErrorText();
        pollsDone_ += static_cast<int>(SearchAddressCount);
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
    report_.elapsedMs = sinceSetting_.elapsed();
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

// What waited from before this request answers no question of this one.
void InstrumentSearch::pollAddress() {
    if (addressIndex_ == SearchAddressCount) {
        endSetting();
        return;
    }
    const RequestFrame request = buildPollRequest(searchAddress(addressIndex_));
    request_.assign(request.begin(), request.end());
    heard_.clear();
    comm_.setInBufferCount(0);
    if (!comm_.output(request)) {
        finish(
            InstrumentSearchTexts::tr("cannot send to %1: %2").arg(device_, comm_.lastErrorText()));
        return;
    }
    sinceRequest_.start();
    phase_ = Phase::Answer;
    wait_.start(milliseconds(firstByteDueMs(setting())));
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
        break;
    case CommEvent::None:
    case CommEvent::ReceiveOverflow:
        return;
    }
    const std::vector<std::uint8_t> bytes = comm_.input();
    if (phase_ != Phase::Answer) {
        return;
    }
    heard_.insert(heard_.end(), bytes.begin(), bytes.end());
    if (heard_.size() > HeardBytesKept) {
        heard_.erase(heard_.begin(), heard_.end() - static_cast<std::ptrdiff_t>(HeardBytesKept));
    }
    if (judgeHeard()) {
        wait_.stop();
        addressDone(true);
    }
}

// Nothing by the time an answer's first byte was due: nobody answers this address. Bytes
// that are not yet a whole answer get the reply's whole line time.
void InstrumentSearch::waitOver() {
    if (phase_ == Phase::Gap) {
        pollAddress();
        return;
    }
    // The facility hands a frame over once it has ended, but says at once that one began.
    if (!comm_.heardSinceRequest() && heardBeyondEcho().empty()) {
        addressDone(false);
        return;
    }
    const double left = replyDueMs(setting()) - static_cast<double>(sinceRequest_.elapsed());
    if (left >= 1) {
        wait_.start(milliseconds(left));
        return;
    }
    ++report_.garbledAddresses;
    addressDone(true);
}

void InstrumentSearch::addressDone(bool heard) {
    if (!running()) {
        return;
    }
    ++pollsDone_;
    ++addressIndex_;
    emit progressed();
    if (!running()) {
        return;
    }
    if (heard) {
        phase_ = Phase::Gap;
        wait_.start(milliseconds(interFrameGapMs(setting())));
    } else {
        pollAddress();
    }
}

// A line that echoes and whose echo is left in hands the request back ahead of the answer.
std::span<const std::uint8_t> InstrumentSearch::heardBeyondEcho() const {
    const std::span<const std::uint8_t> heard(heard_);
    if (heard.size() >= request_.size() &&
        std::ranges::equal(heard.first(request_.size()), request_)) {
        return heard.subspan(request_.size());
    }
    return heard;
}

// True once what came back is a whole answer: a valid reply ends the bytes heard, or an
// exception to the read does.
bool InstrumentSearch::judgeHeard() {
    const std::span<const std::uint8_t> heard = heardBeyondEcho();
    const std::uint8_t polled = request_[0];
    if (heard.size() >= PollReplyLength) {
        const auto reply = heard.last(PollReplyLength);
        const InputVerdict verdict = judgeInput(reply);
        if (verdict.reading) {
            take({setting(), answeringAddress(polled, reply[0], verdict.reading->ADD),
                  polled == AnyAddress});
            return true;
        }
    }
    if (heard.size() >= ExceptionBytes) {
        const auto tail = heard.last(ExceptionBytes);
        if (judgeFrame(tail, {}).kind == FrameKind::Exception &&
            tail[1] == (ReadHoldingRegisters | ExceptionFlag)) {
            report_.exceptions.emplace_back(answeringAddress(polled, tail[0], 0), tail[2]);
            return true;
        }
    }
    return false;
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

void InstrumentSearch::finish(const QString& failure) {
    wait_.stop();
    phase_ = Phase::Idle;
    comm_.setPortOpen(false);
    summary_.failure = failure;
    summary_.elapsedMs = sinceStart_.elapsed();
    emit finished(summary_);
}

} // namespace tirno
