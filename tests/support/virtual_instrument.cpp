/*
 * Answers the requests a FakeCommFacility sends, in pieces timed on the virtual clock. The output
 * hook picks an answer and queues it; a timer then delivers it piece by piece. A request that
 * comes while bytes are still queued is counted as a collision and gets no answer.
 */
#include "virtual_instrument.h"

#include <cmath>

namespace tirno::testing {

VirtualInstrument::VirtualInstrument(FakeCommFacility& comm, FakeTimerSource& timers)
    : comm_(comm), piece_(timers.makeTimer([this] { handOverNextPiece(); })) {
    comm_.onOutput = [this](const std::vector<std::uint8_t>& request) { requestArrived(request); };
}

// Rounds up to whole milliseconds: 8 characters of 1.04 ms take 8.32, so 9.
int VirtualInstrument::lineMs(std::size_t characters) const {
    return static_cast<int>(std::ceil(static_cast<double>(characters) * comm_.characterMs));
}

void VirtualInstrument::requestArrived(const std::vector<std::uint8_t>& request) {
    ++heard_;
    if (!answering_.empty()) {
        ++collisions_;
        return;
    }
    if (silent_ || request.size() != 8) {
        return;
    }
    std::vector<std::uint8_t> answer;
    const std::uint16_t registerNumber = static_cast<std::uint16_t>(request[2] * 256 + request[3]);
    if (request[1] == 0x03) {
        answer = pollReply_;
        ++repliesSent_;
    } else if (refused_ && refused_->first == registerNumber) {
        answer = refused_->second;
    } else {
        answer = request;
    }
    answering_.assign(answer.begin(), answer.end());
    // The first piece is due once the request and that piece have both crossed the line.
    piece_->start(lineMs(request.size()) + lineMs(std::min(pieceBytes_, answering_.size())));
}

void VirtualInstrument::handOverNextPiece() {
    std::vector<std::uint8_t> piece;
    // The last piece may be shorter. It empties the queue before delivery, so a request made in
    // reply to it is no collision.
    while (!answering_.empty() && piece.size() < pieceBytes_) {
        piece.push_back(answering_.front());
        answering_.pop_front();
    }
    // The next piece is due before this one is handed over: the panel may answer it at once
    // with a request of its own.
    if (!answering_.empty()) {
        piece_->start(gapMs_);
    }
    comm_.deliver(piece);
}

} // namespace tirno::testing
