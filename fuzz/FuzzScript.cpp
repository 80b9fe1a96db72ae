// A headless script file, read and checked against a few commands.

#include "FuzzSupport.h"
#include "engine/HeadlessScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = vx::fuzz::WriteInput("script.jsonl", data, size);
    vx::HeadlessScript script;
    // Each stub returns an empty string, as the clock command in GameWiring.cpp does on success.
    // The names must be registered before Validate checks the script against them.
    for (const char* name : {"press", "swipe", "screenshot", "clock"})
        script.RegisterCommand(name, [](const nlohmann::json&) { return std::string(); });
    std::string error;
    if (!script.Load(file, &error) || !script.Validate(&error)) return 0;
    for (double now : {0.0, 1.0, 1e9})
        (void)script.RunDue(now);
    return 0;
}
