#include "expected_requests.h"

#include "modbus_reference.h"
#include "protocol/hex_text.h"

#include <algorithm>
#include <utility>

namespace tirno::fuzzing {
namespace {

constexpr std::uint16_t CommandRegister = 10;
constexpr std::uint16_t TuningClearCode = 11;
constexpr std::uint16_t TuningResetCode = 12;
constexpr std::uint16_t FirstGatherCode = 40;
constexpr std::uint16_t StoreCode = 66;
constexpr std::array<std::uint16_t, 4> SettingsRegisters{5, 6, 7, 8};
constexpr std::array<std::uint16_t, 6> CorrectionRegisters{11, 12, 13, 14, 15, 16};

struct Write {
    std::uint16_t registerNumber;
    std::uint16_t value;
};

// The values of the fields, then Store; std::nullopt when one does not fit its register.
template <std::size_t N>
std::optional<std::vector<Write>> valuesThenStore(const CommandClick& click,
                                                  const std::array<std::uint16_t, N>& registers) {
    // The first N entries of click.fields must be set, since they are dereferenced unchecked.
    // Store comes last, after all the values, and one bad value discards the whole list, so no
    // partial command is ever expected.
    std::vector<Write> writes;
    for (std::size_t i = 0; i < N; ++i) {
        const auto value = click.fields[i]->asRegisterValue();
        if (!value) {
            return std::nullopt;
        }
        writes.push_back({registers[i], *value});
    }
    writes.push_back({CommandRegister, StoreCode});
    return writes;
}

std::optional<std::vector<Write>> writesOf(const CommandClick& click) {
    switch (click.button) {
    case Button::TuningClear:
        return std::vector<Write>{{CommandRegister, TuningClearCode}};
    case Button::TuningReset:
        return std::vector<Write>{{CommandRegister, TuningResetCode}};
    case Button::SettingsSave:
        return valuesThenStore(click, SettingsRegisters);
    case Button::Gather: {
        // Only the first ticked range counts: with the third and fifth ticked, the index is 2 and
        // the code 42.
        const auto ticked = std::ranges::find(click.ranges, true);
        if (ticked == click.ranges.end()) {
            return std::nullopt;
        }
        const auto range = static_cast<std::uint16_t>(ticked - click.ranges.begin());
        return std::vector<Write>{
            {CommandRegister, static_cast<std::uint16_t>(FirstGatherCode + range)}};
    }
    case Button::CorrectionSave:
        return valuesThenStore(click, CorrectionRegisters);
    case Button::SaveAll:
        return std::vector<Write>{{CommandRegister, StoreCode}};
    default:
        return std::nullopt;
    }
}

std::string hex(std::span<const std::uint8_t> bytes) {
    return toHexText(bytes);
}

} // namespace

void ExpectedRequests::begainOpens(const FieldText& address) {
    if (const auto byte = address.asByte()) {
        begainPoll_ = referencePoll(*byte);
    }
}

void ExpectedRequests::ticked(bool portOpen, const FieldText& address) {
    // A tick that comes while writes are queued asks for nothing.
    if (!portOpen || !writes_.empty()) {
        return;
    }
    const auto byte = address.asByte();
    // An Address outside a byte still fills the outer optional, with an empty inner one, so
    // sentPoll() can tell a tick with a bad Address from no tick at all.
    owedPoll_ = byte ? std::optional(referencePoll(*byte)) : std::nullopt;
}

std::string ExpectedRequests::clicked(const CommandClick& click, bool portOpen) {
    const auto writes = writesOf(click);
    const auto address = click.address->asByte();
    if (!portOpen) {
        lastRefusal_ = "the port is closed";
    } else if (!writes) {
        lastRefusal_ = click.button == Button::Gather ? "no range is ticked"
                                                      : "a value does not fit its register";
    } else if (!click.address->holdsNumber || !address) {
        lastRefusal_ = "the Address is not a number from 0 to 255";
    } else {
        lastRefusal_.clear();
        for (const Write& write : *writes) {
            writes_.push_back(referenceWrite(*address, write.registerNumber, write.value));
        }
        owedPoll_.reset();
    }
    return lastRefusal_;
}

std::string ExpectedRequests::sent(std::span<const std::uint8_t> frame, bool fromBegain,
                                   bool timerRunning) {
    // Modbus RTU requests for functions 3 and 6 are both eight bytes long; the check also makes
    // reading frame[1] valid.
    if (frame.size() != 8) {
        return "a frame of " + std::to_string(frame.size()) + " bytes went out: " + hex(frame);
    }
    switch (frame[1]) {
    case 0x03:
        return sentPoll(frame, fromBegain, timerRunning);
    case 0x06:
        return fromBegain ? "\"Begain\" sent a write: " + hex(frame) : sentWrite(frame);
    default:
        return "a frame of function " + std::to_string(frame[1]) + " went out: " + hex(frame);
    }
}

std::string ExpectedRequests::sentPoll(std::span<const std::uint8_t> frame, bool fromBegain,
                                       bool timerRunning) {
    const std::vector<std::uint8_t> poll(frame.begin(), frame.end());
    // Handled before the timer check, because this poll does not depend on Timer1 running. It also
    // returns before timerPolls_ is raised, so it is not counted there.
    if (fromBegain) {
        if (!begainPoll_) {
            return "\"Begain\" sent a poll it did not owe (a second one, or for an Address "
                   "outside 0..255): " +
                   hex(frame);
        }
        if (poll != *begainPoll_) {
            return "\"Begain\" polled " + hex(frame) + ", not the Address's " + hex(*begainPoll_);
        }
        // Used up here, so a second poll during the same "Begain" is reported.
        begainPoll_.reset();
        return {};
    }
    if (!timerRunning) {
        return "a poll went out while Timer1 was stopped: " + hex(frame);
    }
    if (!owedPoll_) {
        return "a poll went out that no tick asked for (or that a click, a close or a loss "
               "dropped): " +
               hex(frame);
    }
    if (!*owedPoll_) {
        return "a poll went out for a tick whose Address lies outside 0..255: " + hex(frame);
    }
    if (poll != **owedPoll_) {
        return "a poll went to " + hex(frame) + ", not to its tick's Address " + hex(**owedPoll_);
    }
    owedPoll_.reset();
    ++timerPolls_;
    return {};
}

std::string ExpectedRequests::sentWrite(std::span<const std::uint8_t> frame) {
    if (writes_.empty()) {
        return "a write went out that no accepted command asked for (or of a command the port's "
               "closing dropped)" +
               (lastRefusal_.empty()
                    ? std::string()
                    : "; the last command clicked had to be refused, as " + lastRefusal_) +
               ": " + hex(frame);
    }
    if (!std::ranges::equal(frame, writes_.front())) {
        return "a write went out of order or to another address: " + hex(frame) +
               " where the next is " + hex(writes_.front());
    }
    writes_.pop_front();
    if (writes_.empty()) {
        commandsDone_ = true;
    }
    return {};
}

} // namespace tirno::fuzzing
