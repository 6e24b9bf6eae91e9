#pragma once

#include <atomic>
#include <cstdint>
#include <modbus.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tirno::testing {

using Frame = std::vector<std::uint8_t>;

// libmodbus, an independent Modbus implementation, as the instrument: an RTU slave at
// 9600,N,8,1 on a serial device, answering function 3 and 6 from holding registers 0..69.
// It runs its receive-and-reply loop in a thread of its own, which touches nothing of Qt.
//
// Debian 12's libmodbus answers slave ids 1..247 only and silently drops frames to any other
// id, so the panel must address this slave by its own id rather than by the common 255.
class LibmodbusSlave {
public:
    static constexpr int RegisterCount = 70;

    LibmodbusSlave(const std::string& device, int slaveId);
    ~LibmodbusSlave();
    LibmodbusSlave(const LibmodbusSlave&) = delete;
    LibmodbusSlave& operator=(const LibmodbusSlave&) = delete;

    // Whether libmodbus opened the device and the loop runs.
    bool serving() const { return thread_.joinable(); }

    // Holding registers as libmodbus serves them; a change is atomic with respect to a reply.
    void setRegisters(int first, const std::vector<std::uint16_t>& values);
    std::uint16_t holdingRegister(int number) const;

    // Every request libmodbus accepted (right id, right CRC), whole and in arrival order.
    std::vector<Frame> requests() const;

private:
    void serve();

    modbus_t* context_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    mutable std::mutex mutex_; // guards mapping_ and requests_
    std::vector<Frame> requests_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace tirno::testing
