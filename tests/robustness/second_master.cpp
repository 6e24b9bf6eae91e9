// tirno-second-master DEVICE: another Modbus master on the panel's port, as a technician's
// mbpoll is: libmodbus opens DEVICE at 9600,N,8,1 and reads two holding registers of address
// 1 again and again, as mbpoll does at its shortest poll rate, printing "polling" once the
// port is open, until its standard input closes. Between its requests it is always waiting
// for an answer, so it races the panel for every byte that arrives.
// Run as root it gets past the exclusive hold QSerialPort puts on the panel's port, as
// mbpoll run with sudo does.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <modbus.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int FirstRegister = 20;
constexpr int RegisterCount = 2;

// True until standard input closes (or fails).
bool stdinOpen() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) == 0) {
        return true;
    }
    char ignored = 0;
    return ::read(STDIN_FILENO, &ignored, 1) > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tirno-second-master DEVICE\n");
        return 2;
    }
    modbus_t* master = modbus_new_rtu(argv[1], 9600, 'N', 8, 1);
    if (master == nullptr || modbus_set_slave(master, 1) != 0 || modbus_connect(master) != 0) {
        std::fprintf(stderr, "tirno-second-master: %s\n", modbus_strerror(errno));
        return 1;
    }
    std::puts("polling");
    std::fflush(stdout);
    std::uint16_t registers[RegisterCount] = {};
    while (stdinOpen()) {
        // Whether it got its answer does not matter: it takes what arrives, as any master.
        modbus_read_registers(master, FirstRegister, RegisterCount, registers);
    }
    modbus_close(master);
    modbus_free(master);
    return 0;
}
