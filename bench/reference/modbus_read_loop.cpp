// tirno-bench-modbus-loop DEVICE POLLS: libmodbus as master reads registers 20..69 of slave 1
// back to back, POLLS times after a short warm-up, and prints the CPU time per valid reply
// of that loop alone. Nothing is decoded or shown: the floor under any master's cost.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <modbus.h>
#include <sys/resource.h>

namespace {

constexpr int FirstRegister = 20;
constexpr int RegisterCount = 50;
constexpr int WarmupReads = 20;
constexpr int SlaveAddress = 1;

double cpuSeconds(const rusage& usage, bool user) {
    const timeval& value = user ? usage.ru_utime : usage.ru_stime;
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

bool readBlock(modbus_t* context) {
    uint16_t registers[RegisterCount];
    return modbus_read_registers(context, FirstRegister, RegisterCount, registers) == RegisterCount;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: tirno-bench-modbus-loop DEVICE POLLS\n");
        return 2;
    }
    const long polls = std::strtol(argv[2], nullptr, 10);
    modbus_t* context = modbus_new_rtu(argv[1], 9600, 'N', 8, 1);
    if (context == nullptr || modbus_set_slave(context, SlaveAddress) != 0 ||
        modbus_connect(context) != 0) {
        std::fprintf(stderr, "tirno-bench-modbus-loop: %s: %s\n", argv[1], modbus_strerror(errno));
        return 1;
    }
    for (int i = 0; i < WarmupReads; ++i) {
        readBlock(context);
    }
    rusage before{};
    rusage after{};
    const auto start = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &before);
    long valid = 0;
    for (long i = 0; i < polls; ++i) {
        valid += readBlock(context) ? 1 : 0;
    }
    getrusage(RUSAGE_SELF, &after);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double user = cpuSeconds(after, true) - cpuSeconds(before, true);
    const double system = cpuSeconds(after, false) - cpuSeconds(before, false);
    std::printf("valid_replies %ld\npolls_sent %ld\nwall_s %.4f\nuser_s %.4f\nsys_s %.4f\n", valid,
                polls, wall, user, system);
    std::printf("cpu_us_per_valid %.2f\n", valid > 0 ? (user + system) * 1e6 / double(valid) : 0.0);
    modbus_close(context);
    modbus_free(context);
    return valid > 0 ? 0 : 1;
}
