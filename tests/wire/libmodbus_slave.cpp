/*
 * Serves Modbus requests from a background thread that records each accepted frame and answers it
 * from the register mapping. Tests change registers and read the recorded frames under the mutex
 * the thread holds while it records and replies.
 */
#include "libmodbus_slave.h"

#include <cerrno>
#include <cstdio>

namespace tirno::testing {
namespace {

// How long one modbus_receive waits for a request before the loop looks at the stop flag.
constexpr std::uint32_t StopCheckMicroseconds = 50'000;

// Timeouts and damaged frames are the line's business; anything else means the device is gone.
bool lineStillUsable(int error) {
    // libmodbus numbers its own errors above MODBUS_ENOBASE, so a bad CRC keeps the loop going
    // while a system error such as EIO ends it.
    return error == ETIMEDOUT || error > MODBUS_ENOBASE;
}

} // namespace

LibmodbusSlave::LibmodbusSlave(const std::string& device, int slaveId)
    : context_(modbus_new_rtu(device.c_str(), 9600, 'N', 8, 1)),
      mapping_(modbus_mapping_new_start_address(0, 0, 0, 0, 0, RegisterCount, 0, 0)) {
    if (context_ == nullptr || mapping_ == nullptr) {
        return;
    }
    modbus_set_slave(context_, slaveId);
    // Without this limit a silent line would keep modbus_receive waiting, and the destructor's
    // join with it.
    modbus_set_indication_timeout(context_, 0, StopCheckMicroseconds);
    if (modbus_connect(context_) != 0) {
        std::fprintf(stderr, "libmodbus cannot open %s: %s\n", device.c_str(),
                     modbus_strerror(errno));
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

LibmodbusSlave::~LibmodbusSlave() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
        // Closed only after the join, since the loop uses the context until it ends.
        modbus_close(context_);
    }
    modbus_mapping_free(mapping_);
    modbus_free(context_);
}

void LibmodbusSlave::setRegisters(int first, const std::vector<std::uint16_t>& values) {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        mapping_->tab_registers[first + static_cast<int>(i)] = values[i];
    }
}

std::uint16_t LibmodbusSlave::holdingRegister(int number) const {
    const std::lock_guard lock(mutex_);
    return mapping_->tab_registers[number];
}

std::vector<Frame> LibmodbusSlave::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void LibmodbusSlave::serve() {
    std::vector<std::uint8_t> request(MODBUS_RTU_MAX_ADU_LENGTH);
    while (!stopping_) {
        const int length = modbus_receive(context_, request.data());
        if (length > 0) {
            // Taken after the receive, so tests are not held up while the line is idle. It covers
            // the reply too, so a register pair set in one call is never sent half changed.
            const std::lock_guard lock(mutex_);
            requests_.emplace_back(request.begin(), request.begin() + length);
            modbus_reply(context_, request.data(), length, mapping_);
        } else if (length < 0 && !lineStillUsable(errno)) {
            std::fprintf(stderr, "libmodbus slave stops: %s\n", modbus_strerror(errno));
            return;
        }
    }
}

} // namespace tirno::testing
