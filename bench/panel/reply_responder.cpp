/*
 * Forks a child that answers poll requests on a pseudo-terminal and notes the time of each reply
 * in an array both processes map. start sets up the terminal and the array before the fork, and
 * the child stays in serve until it exits. The parent finds a reply's number with sequenceOf and
 * looks up its time with writtenAt.
 */
#include "reply_responder.h"

#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "protocol/crc16.h"
#include "protocol/register_map.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tirno::bench {
namespace {

constexpr std::size_t RequestLength = 8;
constexpr std::size_t SequenceRegister = 49;
constexpr std::array<std::size_t, 3> SequenceRegisters{block::DisplayValueLow, block::AdTotoLow,
                                                       SequenceRegister};

// Registers take two bytes, high byte first, so register 49 begins 98 bytes after ReplyDataOffset.
std::size_t highByteOf(std::size_t k) {
    return ReplyDataOffset + 2 * k;
}

void stampSequence(std::vector<std::uint8_t>& reply, std::uint16_t sequence) {
    for (const std::size_t k : SequenceRegisters) {
        reply[highByteOf(k)] = static_cast<std::uint8_t>(sequence >> 8);
        reply[highByteOf(k) + 1] = static_cast<std::uint8_t>(sequence & 0xFF);
    }
    // The CRC covers the bytes just stamped, so it is computed after them; its low byte goes
    // first.
    const Crc16 crc = crc16(reply, static_cast<std::int16_t>(reply.size() - 2));
    reply[reply.size() - 2] = crc.low;
    reply[reply.size() - 1] = crc.high;
}

std::int64_t nanosecondsOf(SteadyClock::time_point at) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
}

} // namespace

bool ReplyResponder::start(std::string& error) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    device_ = ::ptsname(master);
    // MAP_SHARED lets the parent see what the child stores after the fork; a private mapping would
    // give each its own copy.
    void* shared =
        ::mmap(nullptr, sizeof(Stamps), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        error = std::string("no shared memory: ") + std::strerror(errno);
        return false;
    }
    stamps_ = new (shared) Stamps{};
    child_ = ::fork();
    if (child_ < 0) {
        error = std::string("cannot fork: ") + std::strerror(errno);
        return false;
    }
    // serve never returns, so the child cannot run on into the panel's code.
    if (child_ == 0) {
        serve(master);
    }
    ::close(master);
    return true;
}

void ReplyResponder::serve(int master) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A master whose slave no one holds reads as an error; until the panel opens the
    // device, this descriptor holds it.
    const int holder = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
    if (holder < 0) {
        // _Exit skips the exit handlers and stdio buffers inherited from the parent.
        std::_Exit(1);
    }
    // A reply libmodbus wrote for an instrument with typical readings and settings.
    std::vector<std::uint8_t> reply = fromHex(fixtures::ReplyA);
    std::array<std::uint8_t, 4096> received{};
    std::size_t pendingRequestBytes = 0;
    std::uint16_t sequence = 0;
    for (;;) {
        const ssize_t count = ::read(master, received.data(), received.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            std::_Exit(0);
        }
        // Reads need not match request boundaries: 12 bytes give one reply and leave 4 pending,
        // and the next 4 complete a second request.
        pendingRequestBytes += static_cast<std::size_t>(count);
        for (; pendingRequestBytes >= RequestLength; pendingRequestBytes -= RequestLength) {
            // Wraps from 65535 to 0, which always stays within the 65536 stamps.
            ++sequence;
            // Done before the time is noted, so the CRC work does not count as latency.
            stampSequence(reply, sequence);
            (*stamps_)[sequence].store(nanosecondsOf(SteadyClock::now()),
                                       std::memory_order_release);
            if (::write(master, reply.data(), reply.size()) != static_cast<ssize_t>(reply.size())) {
                std::_Exit(1);
            }
        }
    }
}

// Only the length is tested; neither the CRC nor the header is checked here.
std::optional<std::uint16_t> ReplyResponder::sequenceOf(std::span<const std::uint8_t> reply) {
    if (reply.size() != PollReplyLength) {
        return std::nullopt;
    }
    const std::size_t high = highByteOf(SequenceRegister);
    return static_cast<std::uint16_t>(reply[high] << 8 | reply[high + 1]);
}

SteadyClock::time_point ReplyResponder::writtenAt(std::uint16_t sequence) const {
    // The acquire load pairs with the child's release store.
    const std::int64_t nanoseconds = (*stamps_)[sequence].load(std::memory_order_acquire);
    return SteadyClock::time_point(std::chrono::nanoseconds(nanoseconds));
}

ReplyResponder::~ReplyResponder() {
    // child_ is -1 when nothing was forked, and kill with -1 would signal every process it may
    // reach.
    if (child_ > 0) {
        ::kill(child_, SIGTERM);
        ::waitpid(child_, nullptr, 0);
    }
    if (stamps_ != nullptr) {
        // Placement new built the array, so its destructor is called by hand before unmapping.
        stamps_->~Stamps();
        ::munmap(stamps_, sizeof(Stamps));
    }
}

} // namespace tirno::bench
