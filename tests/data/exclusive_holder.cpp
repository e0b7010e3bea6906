// Stands in for a program that holds a database file for itself alone, as an older version of
// the program did, or another tool may: it attaches through the engine with the engine's own
// settings (one process owns the file), prints "ready" and waits to be killed. Run it without
// FIREBIRD naming the program's settings.
#include <ibase.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: exclusive_holder DATABASE\n", stderr);
        return 2;
    }
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    const char parameters[] = {isc_dpb_version1};
    if (isc_attach_database(status, 0, argv[1], &handle, sizeof parameters, parameters) != 0) {
        isc_print_status(status);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(5));
    return 0;
}
