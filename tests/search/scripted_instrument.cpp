/*
 * Turns bytes arriving at a pseudo-terminal's master end into fixed-size requests and sends
 * scripted answers back. The notifier wakes readable(), which queues bytes in pending_ and passes
 * each answer to write(), whose second half leaves from a timer. A negative master_ marks the line
 * as hung up.
 */
#include "scripted_instrument.h"

#include <QSocketNotifier>
#include <QTimer>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace tirno::testing {
namespace {

constexpr std::size_t RequestBytes = 8;
constexpr int PieceGapMs = 2;

} // namespace

ScriptedInstrument::ScriptedInstrument(Script script) : script_(std::move(script)) {
    char name[256] = {};
    // Raw mode keeps the terminal from echoing answers back as requests or translating carriage
    // returns and newlines.
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    device_ = QString::fromLocal8Bit(name);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ScriptedInstrument::readable);
}

ScriptedInstrument::~ScriptedInstrument() {
    hangUp();
    ::close(slave_);
}

void ScriptedInstrument::hangUp() {
    if (master_ < 0) {
        return;
    }
    // The notifier goes first, so it never watches a closed descriptor.
    delete notifier_;
    notifier_ = nullptr;
    ::close(master_);
    master_ = -1;
}

void ScriptedInstrument::readable() {
    std::uint8_t chunk[4096];
    const ssize_t got = ::read(master_, chunk, sizeof chunk);
    if (got <= 0) {
        return;
    }
    pending_.insert(pending_.end(), chunk, chunk + got);
    // One read may hold several requests or part of one: 20 bytes give two, and 4 wait in
    // pending_.
    while (pending_.size() >= RequestBytes) {
        Bytes request(pending_.begin(), pending_.begin() + RequestBytes);
        pending_.erase(pending_.begin(), pending_.begin() + RequestBytes);
        requests_.push_back(request);
        if (script_) {
            write(script_(request));
        }
    }
}

void ScriptedInstrument::write(const Bytes& bytes) {
    if (bytes.empty()) {
        return;
    }
    // Rounds down: 105 bytes go as 52 and 53, a single byte as 0 and 1.
    const std::size_t half = bytes.size() / 2;
    if (::write(master_, bytes.data(), half) != static_cast<ssize_t>(half)) {
        return;
    }
    const Bytes rest(bytes.begin() + static_cast<std::ptrdiff_t>(half), bytes.end());
    QTimer::singleShot(PieceGapMs, this, [this, rest] {
        // hangUp() may have run during the gap.
        if (master_ >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(master_, rest.data(), rest.size());
        }
    });
}

} // namespace tirno::testing
