#include "virtual_instrument.h"

namespace tirno::testing {

VirtualInstrument::VirtualInstrument(FakeCommFacility& comm, FakeTimerSource& timers)
    : comm_(comm), timers_(timers), piece_(timers.makeTimer([this] { handOverNextPiece(); })) {
    comm_.onOutput = [this](const std::vector<std::uint8_t>& request) { requestArrived(request); };
}

int VirtualInstrument::lineMs(std::size_t characters) const {
    // The line time at the facility's settings.
    return comm_.line().times().lineMs(static_cast<double>(characters));
}

// A request that overlaps the answer on the pair, the answer's start included, spoils it;
// one heard while the instrument is still turning round is not taken in.
void VirtualInstrument::requestArrived(const std::vector<std::uint8_t>& request) {
    ++heard_;
    requests_.push_back(request);
    sentWhileArriving_ += comm_.line().state() == Line::State::Receiving ? 1 : 0;
    const qint64 nowMs = timers_.nowMs();
    if (!answering_.empty()) {
        const bool onThePair =
            nowMs + lineMs(request.size()) > answerStartsMs_ && nowMs < answerEndsMs_;
        collisions_ += handingOver_ ? 1 : 0;
        if (onThePair) {
            spoil();
        }
        return;
    }
    if (silent_ || request.size() != 8) {
        return;
    }
    const std::vector<std::uint8_t> answer = answerTo(request);
    if (answer.empty()) {
        return;
    }
    answering_.assign(answer.begin(), answer.end());
    spoiltNow_ = false;
    answerStartsMs_ = nowMs + lineMs(request.size()) + turnaroundMs_;
    answerEndsMs_ = answerStartsMs_ + lineMs(answer.size());
    piece_->start(lineMs(request.size()) + turnaroundMs_ +
                  lineMs(std::min(pieceBytes_, answering_.size())));
}

std::vector<std::uint8_t> VirtualInstrument::answerTo(const std::vector<std::uint8_t>& request) {
    if (script_) {
        return script_(request);
    }
    const std::uint16_t registerNumber = static_cast<std::uint16_t>(request[2] * 256 + request[3]);
    if (request[1] == 0x03) {
        ++repliesSent_;
        return pollReply_;
    }
    if (refused_ && refused_->first == registerNumber) {
        return refused_->second;
    }
    return request;
}

// Two transmitters on the pair: every byte still to come is garbage to the receiver.
void VirtualInstrument::spoil() {
    if (!spoiltNow_) {
        spoiltNow_ = true;
        ++spoilt_;
    }
    for (std::uint8_t& byte : answering_) {
        byte = static_cast<std::uint8_t>(byte ^ 0x5A);
    }
}

void VirtualInstrument::handOverNextPiece() {
    std::vector<std::uint8_t> piece;
    while (!answering_.empty() && piece.size() < pieceBytes_) {
        piece.push_back(answering_.front());
        answering_.pop_front();
    }
    // The next piece is due before this one is handed over: the panel may answer it at once
    // with a request of its own.
    handingOver_ = !answering_.empty();
    if (handingOver_) {
        piece_->start(gapMs_);
    }
    comm_.deliver(piece);
}

} // namespace tirno::testing
