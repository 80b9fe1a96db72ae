// A remote configuration document: as an answer applied like a fetch, and as the document saved
// in the data folder by an earlier run, each then read for the game's remote keys.

#include "FuzzSupport.h"
#include "platform/HttpRemoteConfig.h"

namespace {

void ReadKeys(const vx::HttpRemoteConfig& config) {
    for (const char* key : {"price_skin_start", "price_skin_step", "ads_free_coins", "auto_ads_level",
                            "auto_ads_time_sec", "is_use_ads"}) {
        (void)config.GetInt(key, 1);
        (void)config.GetFloat(key, 1.0f);
        (void)config.GetBool(key, true);
        (void)config.GetString(key, "");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url = "http://127.0.0.1:9/config";
    {
        vx::HttpRemoteConfig config(nullptr, url, {});
        std::string error;
        if (config.ApplyDocument(vx::fuzz::AsText(data, size), 200, error)) config.Pump();
        ReadKeys(config);
    }
    const auto folder = vx::fuzz::Scratch() / "remote";
    vx::fuzz::WriteInput(folder / vx::HttpRemoteConfig::c_fileName, data, size);
    vx::HttpRemoteConfig saved(nullptr, url, folder);
    ReadKeys(saved);
    return 0;
}
