// tirno-bench-until PREFIX COUNT OUTPUT -- PROGRAM [ARGUMENT]...
//
// Runs PROGRAM with its standard output copied to the file OUTPUT, counts the output lines
// that begin with PREFIX, sends SIGINT once COUNT of them have been seen (a program that
// polls until interrupted then prints its statistics and exits), and prints the child's
// whole CPU time as the kernel accounts it to a waiting parent (wait4), with the count:
//   lines N
//   user_s S
//   sys_s S

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 6 || std::string(argv[4]) != "--") {
        std::fputs("Usage: tirno-bench-until PREFIX COUNT OUTPUT -- PROGRAM [ARGUMENT]...\n",
                   stderr);
        return 2;
    }
    const std::string prefix = argv[1];
    const long wanted = std::strtol(argv[2], nullptr, 10);
    std::FILE* copy = std::fopen(argv[3], "w");
    int pipeEnds[2];
    if (copy == nullptr || ::pipe(pipeEnds) != 0) {
        std::perror("tirno-bench-until");
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execvp(argv[5], argv + 5);
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    std::FILE* output = ::fdopen(pipeEnds[0], "r");
    long seen = 0;
    bool interrupted = false;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (::getline(&line, &capacity, output) > 0) {
        std::fputs(line, copy);
        if (std::string(line).rfind(prefix, 0) == 0 && ++seen >= wanted && !interrupted) {
            ::kill(child, SIGINT);
            interrupted = true;
        }
    }
    std::free(line);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    std::fclose(copy);
    std::printf("lines %ld\nuser_s %.6f\nsys_s %.6f\n", seen,
                double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
                double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6);
    return 0;
}
