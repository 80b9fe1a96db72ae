// Helper of the store's crash test: writes to a store until it is killed, and prints every write that
// the store acknowledged (Set* returned and the write observer reported it on disk).
//
//   vx_store_writer FILE RUN
//
// Prints "ready" once the store is open, then repeats, for N = 0, 1, 2, ...:
//   SetInt("r<RUN>_k<N>", N)              then prints "k N"
//   SetFloat("r<RUN>_f<N>", N + 0.25f)    then prints "f N"
//   SetString("r<RUN>_s<N>", "text <N>")  then prints "s N"
//   SetInt("counter", RUN * 1000000 + N)   then prints "c N"
// Each line is flushed before the next write starts. Exits 2 when the store cannot be opened.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/SqliteKeyValueStore.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vx_store_writer FILE RUN\n");
        return 1;
    }
    std::string error;
    auto store = vx::SqliteKeyValueStore::Open(argv[1], &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const long run = std::strtol(argv[2], nullptr, 10);
    const std::string prefix = "r" + std::to_string(run) + "_";

    bool acknowledged = false;
    store->SetWriteObserver([&](const std::string&, const vx::StoreValue&) { acknowledged = true; });
    auto report = [&](char what, long n) {
        if (!acknowledged) {
            std::fprintf(stderr, "write %c %ld failed\n", what, n);
            std::exit(3);
        }
        acknowledged = false;
        std::printf("%c %ld\n", what, n);
        std::fflush(stdout);
    };

    std::printf("ready\n");
    std::fflush(stdout);
    for (long n = 0; n < 1000000; ++n) {
        const std::string suffix = std::to_string(n);
        store->SetInt(prefix + "k" + suffix, static_cast<int32_t>(n));
        report('k', n);
        store->SetFloat(prefix + "f" + suffix, static_cast<float>(n) + 0.25f);
        report('f', n);
        store->SetString(prefix + "s" + suffix, "text " + suffix);
        report('s', n);
        store->SetInt("counter", static_cast<int32_t>(run * 1000000 + n));
        report('c', n);
    }
    return 0;
}
