#pragma once

#include <chrono>
#include <cstdint>
#include <modbus.h>
#include <optional>
#include <string>
#include <vector>

namespace tirno::sim::testing {

// libmodbus as an independent RTU master on a device, 8 data bits, no parity (9600 baud and
// 1 stop bit unless told). It checks every answer against its own idea of Modbus: a reply it
// does not like is a failure here.
class ModbusMaster {
public:
    // Connects to `device` as master of `slave`, setting the line to `baud` and `stopBits`;
    // throws std::runtime_error when it cannot.
    ModbusMaster(const std::string& device, int slave, int baud = 9600, int stopBits = 1);
    ~ModbusMaster();
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    void setSlave(int slave);
    void setResponseTimeout(std::chrono::milliseconds timeout);

    // The registers read with function 3, or std::nullopt with lastError() telling why.
    std::optional<std::vector<std::uint16_t>> readRegisters(int first, int count);

    // A function-6 write that libmodbus accepted the echo of.
    bool writeRegister(int registerNumber, std::uint16_t value);

    // The errno libmodbus left with the last failure (EMBXILFUN, ETIMEDOUT, ...).
    int lastError() const { return lastError_; }

    modbus_t* context() { return context_; }

private:
    modbus_t* context_ = nullptr;
    int lastError_ = 0;
};

} // namespace tirno::sim::testing
