// A figure definition or a figure skin file, as the figure loaders read them.

#include "FuzzSupport.h"
#include "engine/JsonParse.h"
#include "engine/figures/FigureDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzz::Scratch();
    std::string error;
    std::optional<nlohmann::json> doc = vx::ParseJson(vx::fuzz::AsText(data, size), &error);
    if (!doc) return 0;
    if (auto def = vx::FigureDefinition::FromJson(*doc, "fuzz.json", &error)) (void)def->totalMass();
    (void)vx::FigureSkin::FromJson(*doc, "fuzz.json", &error);
    return 0;
}
