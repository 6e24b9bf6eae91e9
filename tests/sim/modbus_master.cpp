/*
 * Wraps a libmodbus RTU context that the object owns from construction to destruction. Calls on it
 * go out to whichever slave was set last, and a failed read or write saves errno for lastError(),
 * which a later success doesn't reset.
 */
#include "modbus_master.h"

#include <cerrno>
#include <stdexcept>

namespace tirno::sim::testing {

ModbusMaster::ModbusMaster(const std::string& device, int slave, int baud, int stopBits)
    : context_(modbus_new_rtu(device.c_str(), baud, 'N', 8, stopBits)) {
    if (context_ == nullptr) {
        throw std::runtime_error("modbus_new_rtu failed for " + device);
    }
    setSlave(slave);
    setResponseTimeout(std::chrono::seconds{2});
    if (modbus_connect(context_) != 0) {
        // No destructor follows a throwing constructor, so the context is freed here.
        modbus_free(context_);
        throw std::runtime_error("modbus_connect failed for " + device);
    }
}

ModbusMaster::~ModbusMaster() {
    modbus_close(context_);
    modbus_free(context_);
}

void ModbusMaster::setSlave(int slave) {
    modbus_set_slave(context_, slave);
}

void ModbusMaster::setResponseTimeout(std::chrono::milliseconds timeout) {
    // libmodbus takes whole seconds and the remaining microseconds apart: 300 ms becomes 0 and
    // 300000, 2 s becomes 2 and 0.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
    modbus_set_response_timeout(context_, static_cast<std::uint32_t>(seconds.count()),
                                static_cast<std::uint32_t>(micros.count()));
}

std::optional<std::vector<std::uint16_t>> ModbusMaster::readRegisters(int first, int count) {
    std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
    if (modbus_read_registers(context_, first, count, values.data()) != count) {
        // Saved at once, before another library call can overwrite errno.
        lastError_ = errno;
        return std::nullopt;
    }
    return values;
}

bool ModbusMaster::writeRegister(int registerNumber, std::uint16_t value) {
    if (modbus_write_register(context_, registerNumber, value) != 1) {
        lastError_ = errno;
        return false;
    }
    return true;
}

} // namespace tirno::sim::testing
