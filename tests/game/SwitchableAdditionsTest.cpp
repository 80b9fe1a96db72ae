// The game's additions beside its plain rules are switches that the shipped content turns on.
// The README's "Switchable additions" table names every one; a copy of the shipped content with
// all of them off plays the plain game, checked here on the shipped levels, played headless,
// against the shipped content itself:
//   - a swipe in the air is silently dropped (no "denied" sound, no "LAND FIRST!");
//   - a rewarded video that gives nothing shows no message;
//   - the level's hint shows at play and nothing hides it again during the level;
//   - the camera follows the figure from the start, also while the level is waiting.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameMain.h"
#include "app/LaunchOptions.h"
#include "platform/ScratchFolder.h"
#include "support/HeadlessOptions.h"
#include "support/TraceReader.h"

namespace vx {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

const fs::path c_shipped = VX_DEFAULT_CONTENT;

// A switch: a component's field, or (with no field) a component of its own.
struct Switch {
    std::string type, field;
    bool operator<(const Switch& o) const { return std::tie(type, field) < std::tie(o.type, o.field); }
};

// The switches named in the README's table, "`Type.m_field`" or "`Type`" in its second column.
std::set<Switch> SwitchesOfTheReadme() {
    std::ifstream in(c_shipped.parent_path() / "README.md");
    std::set<Switch> switches;
    bool inSection = false;
    const std::regex name("`([A-Za-z_][A-Za-z0-9_]*)(?:\\.([A-Za-z_][A-Za-z0-9_]*))?`");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## Switchable additions";
        if (!inSection || line.rfind("| ", 0) != 0) continue;
        const size_t cell = line.rfind('|', line.size() - 2);  // the last cell
        const std::string last = line.substr(cell);
        for (std::sregex_iterator m(last.begin(), last.end(), name), end; m != end; ++m)
            switches.insert({(*m)[1], (*m)[2]});
    }
    return switches;
}

// Turns every switch off in one component's values (`type` its type): a flag to false, a number
// to 0. Notes the switches it found on.
void TurnOff(Json& values, const std::string& type, const std::set<Switch>& switches,
             std::set<Switch>& foundOn) {
    for (const Switch& s : switches) {
        if (s.type != type || s.field.empty() || !values.contains(s.field)) continue;
        Json& value = values[s.field];
        if (value.is_boolean()) {
            if (value.get<bool>()) foundOn.insert(s);
            value = false;
        } else if (value.is_number()) {
            if (value.get<double>() != 0.0) foundOn.insert(s);
            value = 0;
        }
    }
}

// Walks a scene or template file: component lists, children and the "set" values of templates.
void Walk(Json& node, const std::set<Switch>& switches, std::set<Switch>& foundOn) {
    if (node.is_array()) {
        for (Json& item : node)
            Walk(item, switches, foundOn);
        return;
    }
    if (!node.is_object()) return;
    if (node.contains("components") && node["components"].is_array()) {
        Json kept = Json::array();
        for (Json& component : node["components"]) {
            const std::string type = component.value("type", "");
            if (switches.count({type, ""})) {
                foundOn.insert({type, ""});
                continue;  // a component of its own: left out
            }
            TurnOff(component, type, switches, foundOn);
            kept.push_back(component);
        }
        node["components"] = kept;
    }
    if (node.contains("set") && node["set"].is_object())
        for (auto& [key, values] : node["set"].items())
            TurnOff(values, key.substr(key.find('#') + 1), switches, foundOn);
    for (auto& [key, value] : node.items())
        if (key != "components" && key != "set") Walk(value, switches, foundOn);
}

// A copy of the shipped content with every switch off.
fs::path PlainCopy(const fs::path& scratch, const std::set<Switch>& switches, std::set<Switch>& foundOn) {
    const fs::path copy = scratch / "plain";
    fs::copy(c_shipped, copy, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(copy)) {
        if (entry.path().extension() != ".json") continue;
        Json doc = Json::parse(std::ifstream(entry.path()));
        Walk(doc, switches, foundOn);
        std::ofstream(entry.path()) << doc.dump(1);
    }
    return copy;
}

// One headless run of `level` on `content` with a script; its trace.
std::vector<Json> Play(const fs::path& content, const fs::path& scratch, int level,
                       const std::string& script) {
    LaunchOptions options = test_support::HeadlessOptions(content, scratch);
    options.level = level;
    options.scriptFile = scratch / "script.jsonl";
    std::ofstream(options.scriptFile) << script;
    EXPECT_EQ(RunGame(options), 0);
    return test_support::ReadTrace(options.traceFile);
}

std::vector<std::string> Logs(const std::vector<Json>& trace, const std::string& prefix) {
    std::vector<std::string> out;
    for (const Json& line : test_support::OfKind(trace, "log")) {
        const std::string text = line["text"];
        if (text.rfind(prefix, 0) == 0) out.push_back(text);
    }
    return out;
}

int Sounds(const std::vector<Json>& trace, const std::string& name) {
    int count = 0;
    for (const Json& line : test_support::OfKind(trace, "sound"))
        if (line["name"] == name) ++count;
    return count;
}

double FirstTime(const std::vector<Json>& trace, const std::string& kind, const std::string& field,
                 const std::string& value) {
    for (const Json& line : test_support::OfKind(trace, kind))
        if (line.value(field, "") == value) return line["t"].get<double>();
    return -1;
}

class SwitchableAdditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        switches = SwitchesOfTheReadme();
        ASSERT_FALSE(switches.empty()) << "no switches in the README's \"Switchable additions\" table";
        plain = PlainCopy(folder.Path(), switches, foundOn);
    }
    fs::path Scratch(const std::string& name) {
        fs::create_directories(folder.Path() / name);
        return folder.Path() / name;
    }
    test_support::ScratchFolder folder;
    std::set<Switch> switches, foundOn;
    fs::path plain;
};

TEST_F(SwitchableAdditionsTest, EverySwitchOfTheTableIsOnInTheShippedContent) {
    for (const Switch& s : switches)
        EXPECT_TRUE(foundOn.count(s)) << s.type << (s.field.empty() ? "" : "." + s.field)
                                      << " is not turned on anywhere in the shipped content";
}

// Level 1: play, a swipe, and another while the figure is still in the air.
TEST_F(SwitchableAdditionsTest, ASwipeInTheAirIsDroppedSilentlyAndTheHandHintStays) {
    const std::string script = R"({"t": 1.0, "do": "press", "handler": "OnClickPlay"}
{"t": 1.5, "do": "swipe", "from": [300, 700], "delta": [183.5, 262.1], "seconds": 0.12}
{"t": 1.8, "do": "swipe", "from": [300, 700], "delta": [183.5, 262.1], "seconds": 0.12}
{"t": 3.5, "do": "quit"}
)";
    const auto shipped = Play(c_shipped, Scratch("shipped"), 1, script);
    EXPECT_EQ(Sounds(shipped, "denied"), 1);
    EXPECT_EQ(Logs(shipped, "Cue:"), std::vector<std::string>{"Cue: LAND FIRST!"});
    EXPECT_EQ(Logs(shipped, "Hint: faded").size(), 1u) << "the hand hint fades after the first jump";

    const auto off = Play(plain, Scratch("plain"), 1, script);
    EXPECT_EQ(Sounds(off, "Jump"), 1) << "one push, the other in the air";
    EXPECT_EQ(Sounds(off, "denied"), 0);
    EXPECT_TRUE(Logs(off, "Cue:").empty());
    EXPECT_TRUE(Logs(off, "Hint: faded").empty()) << "the hand hint stays";
}

// Level 18 (a long course with a hint and a rival), played to its finish by its recorded
// solution, then a rewarded video closed early on the level-complete card.
TEST_F(SwitchableAdditionsTest, NoMessageForANoRewardVideoTheHintStaysAndTheCameraFollowsFromTheStart) {
    std::ifstream solution(c_shipped / "solutions" / "level18.jsonl");
    std::stringstream script;
    double last = 0;
    for (std::string line; std::getline(solution, line);) {
        const Json step = Json::parse(line);
        if (step["do"] == "quit") continue;
        last = std::max(last, step.value("t", 0.0));
        script << line << "\n";
    }
    script << Json{{"do", "ad"}, {"result", "skipped"}}.dump() << "\n"
           << Json{{"t", last + 6}, {"do", "press"}, {"handler", "ButtonX2"}}.dump() << "\n"
           << Json{{"t", last + 8.5}, {"do", "quit"}}.dump() << "\n";

    const auto shipped = Play(c_shipped, Scratch("shipped"), 18, script.str());
    ASSERT_EQ(FirstTime(shipped, "event", "name", "level_completed") > 0, true) << "the solution finishes";
    EXPECT_EQ(Logs(shipped, "Message: NO REWARD").size(), 1u);
    EXPECT_EQ(Logs(shipped, "Hint:"), (std::vector<std::string>{"Hint: shown", "Hint: hidden"}));
    EXPECT_GT(FirstTime(shipped, "log", "text", "Hint: shown"),
              FirstTime(shipped, "event", "name", "level_start"))
        << "held back while the intro glides back";

    const auto off = Play(plain, Scratch("plain"), 18, script.str());
    ASSERT_GT(FirstTime(off, "event", "name", "level_completed"), 0) << "the solution finishes";
    EXPECT_TRUE(Logs(off, "Message:").empty()) << "no message is shown";
    EXPECT_EQ(Logs(off, "Hint:"), std::vector<std::string>{"Hint: shown"}) << "nothing hides it again";
    EXPECT_EQ(FirstTime(off, "log", "text", "Hint: shown"), FirstTime(off, "event", "name", "level_start"))
        << "shown at play";

    // The follow runs from the first step: the camera stays by the figure while the level waits.
    const auto snapshots = test_support::OfKind(off, "snapshot");
    ASSERT_FALSE(snapshots.empty());
    const Json& first = snapshots.front();
    EXPECT_EQ(first["state"], "waiting");
    EXPECT_LT(std::abs(first["camera"][0].get<double>() - first["pelvis"][0].get<double>()), 5.0);
    const auto shippedFirst = test_support::OfKind(shipped, "snapshot").front();
    EXPECT_GT(std::abs(shippedFirst["camera"][0].get<double>() - shippedFirst["pelvis"][0].get<double>()),
              10.0)
        << "the shipped level opens on its finish";
}

}  // namespace
}  // namespace vx
