#include "fake_comm_facility.h"

#include "link/line/character_time.h"
#include "protocol/hex_text.h"

namespace tirno::testing {

FakeCommFacility::FakeCommFacility()
    : ownTimers_(std::make_unique<QtTimerSource>()),
      line_(
          *ownTimers_, [this](std::vector<ReceivedFrame> ended) { announce(ended); },
          [this](const ReceivedFrame& frame) { emit discarded(frame); }) {}

FakeCommFacility::FakeCommFacility(TimerSource& timers)
    : line_(
          timers, [this](std::vector<ReceivedFrame> ended) { announce(ended); },
          [this](const ReceivedFrame& frame) { emit discarded(frame); }) {}

// No line time unless a test gives one.
void FakeCommFacility::setCharacterTime(double ms) {
    line_.setCharacterTimeMs(ms);
}

void FakeCommFacility::setCommPort(const QString& device) {
    device_ = device;
    log << "CommPort=" + device;
}
void FakeCommFacility::setSettings(const QString& settings) {
    settings_ = settings;
    if (lineTimeFromSettings) {
        line_.setCharacterTimeMs(characterTimeMs(settings));
    }
    log << "Settings=" + settings;
}
void FakeCommFacility::setInputMode(InputMode mode) {
    log << QStringLiteral("InputMode=%1").arg(mode == InputMode::Binary ? "binary" : "text");
}
void FakeCommFacility::setInputLen(int bytes) {
    inputLen_ = bytes;
    log << QStringLiteral("InputLen=%1").arg(bytes);
}
void FakeCommFacility::setInBufferSize(int bytes) {
    line_.setCapacity(static_cast<std::size_t>(bytes));
    log << QStringLiteral("InBufferSize=%1").arg(bytes);
}
void FakeCommFacility::setOutBufferSize(int bytes) {
    log << QStringLiteral("OutBufferSize=%1").arg(bytes);
}
void FakeCommFacility::setInBufferCount(int count) {
    if (count == 0) {
        line_.discard();
    }
    log << QStringLiteral("InBufferCount=%1").arg(count);
}
void FakeCommFacility::setOutBufferCount(int count) {
    log << QStringLiteral("OutBufferCount=%1").arg(count);
}
void FakeCommFacility::setRThreshold(int bytes) {
    threshold_ = bytes;
    log << QStringLiteral("RThreshold=%1").arg(bytes);
}

void FakeCommFacility::setPortOpen(bool open) {
    log << QStringLiteral("PortOpen=%1").arg(open ? "true" : "false");
    if (open && nextOpenFailure_) {
        std::tie(error_, errorText_) = *nextOpenFailure_;
        nextOpenFailure_.reset();
        return;
    }
    if (open && openRefusal_) {
        std::tie(error_, errorText_) = *openRefusal_;
        return;
    }
    if (open && refusedSettings.contains(settings_)) {
        error_ = PortError::SettingsRefused;
        errorText_ = QStringLiteral("Unsupported line settings");
        return;
    }
    error_ = PortError::None;
    if (open_ && !open) {
        line_.discard();
        line_.closed();
    } else if (open && !open_) {
        line_.opened();
    }
    open_ = open;
}

bool FakeCommFacility::output(std::span<const std::uint8_t> bytes) {
    if (!open_) {
        return false;
    }
    if (outputsBeforeFailure_ && (*outputsBeforeFailure_)-- == 0) {
        outputsBeforeFailure_.reset();
        open_ = false;
        line_.closed();
        error_ = PortError::Other;
        errorText_ = QStringLiteral("Input/output error");
        log << "Output failed";
        return false;
    }
    log << "Output=" + hexOf(bytes);
    line_.sent(bytes);
    if (onOutput) {
        onOutput(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    return true;
}

std::vector<std::uint8_t> FakeCommFacility::input() {
    auto taken = line_.take(static_cast<std::size_t>(inputLen_));
    log << "Input=" + hexOf(taken);
    return taken;
}

void FakeCommFacility::deliver(const std::vector<std::uint8_t>& bytes) {
    if (!open_) {
        return;
    }
    announce(line_.arrived(bytes).ended);
}

void FakeCommFacility::announce(const std::vector<ReceivedFrame>& ended) {
    if (receiveDue(ended, line_.waiting(), threshold_)) {
        raise(CommEvent::Receive);
    }
    line_.announce(ended);
}

void FakeCommFacility::raise(CommEvent event) {
    event_ = event;
    if (event == CommEvent::PortLost) {
        open_ = false;
        line_.discard();
        line_.closed();
    }
    emit onComm();
    event_ = CommEvent::None;
}

void FakeCommFacility::failNextOpen(PortError error, const QString& text) {
    nextOpenFailure_ = std::pair{error, text};
}

void FakeCommFacility::refuseOpens(PortError error, const QString& text) {
    openRefusal_ = std::pair{error, text};
}

void FakeCommFacility::failOutputAfter(int okOutputs) {
    outputsBeforeFailure_ = okOutputs;
}

QStringList FakeCommFacility::outputs() const {
    QStringList frames;
    for (const auto& entry : log) {
        if (entry.startsWith("Output=")) {
            // Skips the 7 characters of "Output=". The entry "Output failed" lacks the equals sign
            // and is left out.
            frames << entry.mid(7);
        }
    }
    return frames;
}

QString hexOf(std::span<const std::uint8_t> bytes) {
    return QString::fromStdString(toHexText(bytes));
}

// Reads "FF 03" as 255 and 3; a part that is not hex becomes 0.
std::vector<std::uint8_t> bytesOfHex(const QString& hex) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : hex.split(' ', Qt::SkipEmptyParts)) {
        bytes.push_back(static_cast<std::uint8_t>(part.toUInt(nullptr, 16)));
    }
    return bytes;
}

} // namespace tirno::testing
