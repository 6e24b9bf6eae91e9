#include "echo_canceller.h"

#include "protocol/requests.h"

namespace tirno {

void EchoCanceller::setMode(EchoMode mode) {
    mode_ = mode;
    portClosed();
}

void EchoCanceller::sent(std::span<const std::uint8_t> frame) {
    const bool known = mode_ == EchoMode::On || found_;
    const bool aPoll = frame.size() > 1 && frame[1] == ReadHoldingRegisters;
    if (known || (mode_ == EchoMode::Auto && aPoll)) {
        expect(frame);
    }
}

void EchoCanceller::portClosed() {
    forget();
    found_ = false;
}

EchoCanceller::Filtered EchoCanceller::filterArrived(std::span<const std::uint8_t> arrived) {
    Filtered filtered;
    if (mode_ == EchoMode::Off) {
        filtered.received.assign(arrived.begin(), arrived.end());
        return filtered;
    }
    filtered.received = filter(arrived, filtered.echoes);
    if (!filtered.echoes.empty() && mode_ == EchoMode::Auto && !found_) {
        found_ = true;
        filtered.echoFound = true;
    }
    return filtered;
}

void EchoCanceller::expect(std::span<const std::uint8_t> frameSent) {
    if (frameSent.empty()) {
        return;
    }
    if (expected_.size() == MostExpected) {
        // The oldest frame may have bytes held against it; those must still be matched or
        // handed on, so the next oldest goes instead.
        expected_.erase(held_.empty() ? expected_.begin() : expected_.begin() + 1);
    }
    expected_.emplace_back(frameSent.begin(), frameSent.end());
}

void EchoCanceller::forget() {
    expected_.clear();
    held_.clear();
}

std::vector<std::uint8_t> EchoCanceller::filter(std::span<const std::uint8_t> arrived,
                                                std::vector<std::vector<std::uint8_t>>& echoes) {
    std::vector<std::uint8_t> received;
    for (const std::uint8_t byte : arrived) {
        if (expected_.empty()) {
            received.push_back(byte);
            continue;
        }
        const std::vector<std::uint8_t>& frame = expected_.front();
        if (byte != frame[held_.size()]) {
            received.insert(received.end(), held_.begin(), held_.end());
            received.push_back(byte);
            forget();
            continue;
        }
        held_.push_back(byte);
        if (held_.size() == frame.size()) {
            echoes.push_back(std::move(held_));
            held_.clear();
            expected_.pop_front();
        }
    }
    return received;
}

} // namespace tirno
