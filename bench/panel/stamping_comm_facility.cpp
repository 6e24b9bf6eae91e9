#include "stamping_comm_facility.h"

#include "reply_responder.h"

namespace tirno::bench {

StampingCommFacility::StampingCommFacility(CommFacility& inner) : inner_(inner) {
    connect(&inner_, &CommFacility::onComm, this, &CommFacility::onComm);
    connect(&inner_, &CommFacility::discarded, this, &CommFacility::discarded);
}

void StampingCommFacility::setInBufferCount(int count) {
    lastEmptiedAt_ = SteadyClock::now();
    inner_.setInBufferCount(count);
}

std::vector<std::uint8_t> StampingCommFacility::input() {
    std::vector<std::uint8_t> bytes = inner_.input();
    // Input that is no poll reply clears the number, so afterEvent takes no sample.
    lastSequence_ = ReplyResponder::sequenceOf(bytes);
    return bytes;
}

} // namespace tirno::bench
