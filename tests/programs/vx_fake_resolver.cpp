// Stands in for the video-site resolver in tests. Its behaviour comes from the environment:
//   VX_FAKE_RESOLVER_OUTPUT  a file whose content it prints (the JSON document)
//   VX_FAKE_RESOLVER_MODE    "hang": never ends; "flood": prints without end; "fail": exit code 1
//   VX_FAKE_RESOLVER_ARGS    a file into which it writes its arguments, one a line
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (const char* args = std::getenv("VX_FAKE_RESOLVER_ARGS")) {
        std::ofstream out(args);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << "\n";
    }
    const std::string mode = std::getenv("VX_FAKE_RESOLVER_MODE") ? std::getenv("VX_FAKE_RESOLVER_MODE") : "";
    if (mode == "hang")
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    if (mode == "flood") {
        std::string line(4096, 'x');
        for (;;)
            std::cout << line << std::flush;
    }
    if (mode == "fail") return 1;
    if (const char* file = std::getenv("VX_FAKE_RESOLVER_OUTPUT")) {
        std::ifstream in(file);
        std::cout << in.rdbuf();
    }
    return 0;
}
