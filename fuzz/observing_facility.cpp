#include "observing_facility.h"

namespace tirno::fuzzing {

ObservingFacility::ObservingFacility(testing::FakeCommFacility& line, LineListener& listener)
    : line_(line), listener_(listener) {
    connect(&line_, &CommFacility::onComm, this, &CommFacility::onComm);
    connect(&line_, &CommFacility::discarded, this, &CommFacility::discarded);
}

void ObservingFacility::setInBufferSize(int bytes) {
    line_.setInBufferSize(bytes);
    listener_.capacitySet(static_cast<std::size_t>(bytes));
}

void ObservingFacility::setInBufferCount(int count) {
    line_.setInBufferCount(count);
    // Only a count of 0 is reported as emptying the buffer; other counts just pass through.
    if (count == 0) {
        listener_.emptied();
    }
}

// What the program's facility forgets when the port opens or closes, this one forgets too.
void ObservingFacility::setPortOpen(bool open) {
    // Read before the call, so that afterwards a real change can be told from a repeated open or
    // close, which leaves the canceller alone.
    const bool wasOpen = line_.portOpen();
    if (open && !wasOpen && !line_.present) {
        // Has to be set up before the open below, which is the one meant to fail.
        line_.failNextOpen(PortError::NoDevice, QStringLiteral("No such file or directory"));
    }
    line_.setPortOpen(open);
    if (open && !line_.portOpen()) {
        listener_.openRefused();
    }
    if (wasOpen != line_.portOpen()) {
        echoes_.portClosed();
        listener_.portChanged(line_.portOpen());
    }
}

bool ObservingFacility::output(std::span<const std::uint8_t> bytes) {
    if (!line_.portOpen()) {
        listener_.outputOnClosedPort(bytes);
        return line_.output(bytes);
    }
    if (!line_.output(bytes)) {
        echoes_.portClosed();
        listener_.outputFailed();
        return false;
    }
    echoes_.sent(bytes);
    listener_.sent(bytes);
    return true;
}

std::vector<std::uint8_t> ObservingFacility::input() {
    auto bytes = line_.input();
    // Reported before the session gets the bytes, and also when there are none.
    listener_.taken(bytes);
    return bytes;
}

void ObservingFacility::setEchoMode(EchoMode mode) {
    echoes_.setMode(mode);
    line_.setEchoMode(mode);
}

void ObservingFacility::arrive(std::span<const std::uint8_t> bytes) {
    if (!line_.portOpen()) {
        return;
    }
    listener_.arriving(bytes);
    const auto filtered = echoes_.filterArrived(bytes);
    if (!filtered.received.empty()) {
        line_.deliver(filtered.received);
    }
}

void ObservingFacility::fail() {
    if (!line_.portOpen()) {
        return;
    }
    echoes_.portClosed();
    line_.raise(CommEvent::PortLost);
}

} // namespace tirno::fuzzing
