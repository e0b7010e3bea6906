// Stands in for a process stuck inside the database engine: it takes the engine's machine-wide
// start-up lock, the file fb_init in the engine's lock folder (FIREBIRD_LOCK of the processes
// that are to meet it), prints "ready" and waits to be killed.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: engine_lock_holder LOCK_FOLDER\n", stderr);
        return 2;
    }
    const std::string path = std::string(argv[1]) + "/fb_init";
    const int file = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (file < 0 || flock(file, LOCK_EX) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}
