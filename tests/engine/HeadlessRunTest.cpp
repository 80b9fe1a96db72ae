// Headless runs end to end: the two-scene content played with a script and a trace, in this
// process through RunGame, and the game binary's command line.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/GameMain.h"
#include "app/LaunchOptions.h"
#include "core/SaveData.h"
#include "engine/Engine.h"
#include "platform/DataFolderLock.h"
#include "platform/ScratchFolder.h"
#include "platform/SqliteKeyValueStore.h"
#include "support/ErrorLogListener.h"
#include "support/GameProcess.h"
#include "support/HeadlessOptions.h"
#include "support/TraceReader.h"

namespace vx::test_support {
namespace {

using Json = nlohmann::json;

// The boot component of the fixture: saves a key, logs it, loads the next scene.
class TwoSceneBoot : public Component {
public:
    // The registry entries below let the scene file set these fields; the 3 that the tests expect
    // for m_value comes from there.
    std::string m_key;
    int m_value = 0;
    int m_nextScene = 1;
    // Runs in the first frame of the boot scene. LoadScene only asks for the load, which happens
    // at the end of that frame, so the save and the log line come ahead of the second scene.
    void Start() override {
        SaveData::SetParam(m_key, m_value);
        Debug::Log("Boot: saved " + m_key + " = " + std::to_string(m_value) + ", loading scene " +
                   std::to_string(m_nextScene));
        SceneManager::LoadScene(m_nextScene);
    }
};

class TwoSceneLevel : public Component {
public:
    std::string m_greeting;
    void Start() override { Debug::Log(m_greeting); }
    // Reached by name from a script line, as TwoSceneLevel.Greet; the log text starts with the
    // object's name, which shows which object was picked.
    void Greet() { Debug::Log(gameObject().name() + ": greeted"); }
};

// Registration runs as a static initializer, so both types are known before any test loads the
// fixture. They exist in this test process and not in the game binary, so the fixture is played
// through RunGame and not by starting the binary.
const bool s_registered = Registry::Type<TwoSceneBoot>("TwoSceneBoot")
                              .Field("m_key", &TwoSceneBoot::m_key)
                              .Field("m_value", &TwoSceneBoot::m_value)
                              .Field("m_nextScene", &TwoSceneBoot::m_nextScene)
                              .Done() &&
                          Registry::Type<TwoSceneLevel>("TwoSceneLevel")
                              .Field("m_greeting", &TwoSceneLevel::m_greeting)
                              .Handler("Greet", &TwoSceneLevel::Greet)
                              .Done();

const std::filesystem::path c_fixture = std::filesystem::path(VX_TEST_FIXTURES) / "twoscene";

struct RunResult {
    int exitCode;
    std::vector<Json> trace;
    std::vector<std::string> logs;  // the trace's log texts
};

// Plays the fixture in this process: writes the script as one JSON object a line, runs the game to
// its end, then reads the trace back. The script is always called script.jsonl, the name that the
// expected error texts carry.
RunResult RunFixture(const ScratchFolder& folder, const std::vector<Json>& script) {
    std::ofstream out(folder.Path() / "script.jsonl");
    for (auto& line : script)
        out << line.dump() << "\n";
    // RunGame opens the script by path while this stream is still in scope, so the text has to be
    // flushed to disk first.
    out.close();
    LaunchOptions options = test_support::HeadlessOptions(c_fixture, folder.Path());
    options.scriptFile = folder.Path() / "script.jsonl";
    RunResult result;
    result.exitCode = RunGame(options);
    result.trace = ReadTrace(options.traceFile);
    for (auto& line : OfKind(result.trace, "log"))
        result.logs.push_back(line["text"]);
    return result;
}

TEST(HeadlessRunTest, ScriptedRunLoadsBothScenesAndTracesLogsAndSaves) {
    ScratchFolder folder;
    // By 0.5 s the boot scene has long given way to Level1, so the handler is looked for in the
    // second scene.
    RunResult run = RunFixture(folder, {{{"t", 0.5}, {"do", "invoke"}, {"handler", "TwoSceneLevel.Greet"}},
                                        {{"t", 1.0}, {"do", "quit"}}});
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.trace.empty());

    std::vector<Json> loads;
    // The start scene is traced as a load too, so a run that changes scene once has two entries,
    // each an index and name pair.
    for (auto& line : OfKind(run.trace, "scene_load"))
        loads.push_back({line["index"], line["name"]});
    EXPECT_EQ(loads, (std::vector<Json>{{0, "Boot"}, {1, "Level1"}}));

    std::vector<std::string> ours;
    // Filtering by prefix keeps any other log line out of the exact comparison below.
    for (auto& text : run.logs)
        if (text.starts_with("Boot:") || text.starts_with("Level")) ours.push_back(text);
    // Level1: started is the greeting set in the scene file, while Level: greeted is made from the
    // name of the object, Level.
    EXPECT_EQ(ours, (std::vector<std::string>{"Boot: saved Level = 3, loading scene 1", "Level1: started",
                                              "Level: greeted"}))
        << "invoke picks the first active component of the type";

    bool saved = false;
    for (auto& line : OfKind(run.trace, "save"))
        if (line["key"] == "Level" && line["value"] == 3) saved = true;
    EXPECT_TRUE(saved) << "a save line for the key the boot scene wrote";

    for (auto& line : run.trace) {
        ASSERT_TRUE(line.contains("t") && line.contains("frame") && line.contains("kind")) << line.dump();
        EXPECT_LE(line["t"].get<double>(), 1.0 + 1e-9) << "the run ends at the quit line";
    }
}

TEST(HeadlessRunTest, ScriptLineThatCannotBeCarriedOutFailsTheRun) {
    struct Case {
        Json line;
        std::string message;
    };
    // The cases fail at three stages: the command name, the handler name on a known type, and the
    // type name itself. The :1: in the messages is the line number in the script, where the bad
    // line comes first.
    const std::vector<Case> cases = {
        {{{"t", 0.5}, {"do", "dance"}}, "script.jsonl:1: unknown command 'dance'"},
        {{{"t", 0.5}, {"do", "invoke"}, {"handler", "TwoSceneLevel.Nope"}},
         "script.jsonl:1: invoke: 'TwoSceneLevel' has no handler 'Nope'"},
        {{{"t", 0.5}, {"do", "invoke"}, {"handler", "NoSuchType.Greet"}},
         "script.jsonl:1: invoke: no active component of type 'NoSuchType' in the scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.dump());
        ScratchFolder folder;
        test_support::ExpectErrorLog(c.message);
        // The quit line at 2.0 s is what a run that carried on past the bad line would reach,
        // ending it with exit code 0 rather than letting it go on for ever.
        RunResult run = RunFixture(folder, {c.line, {{"t", 2.0}, {"do", "quit"}}});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(std::find(run.logs.begin(), run.logs.end(), c.message), run.logs.end())
            << "wanted the log line: " << c.message;
    }
}

// ---- the game binary ----------------------------------------------------------------------

using Process = GameProcess;

Process RunBinary(const ScratchFolder& folder, std::vector<std::string> args) {
    return RunGameBinary(folder.Path(), std::move(args));
}

// A content folder with one empty scene, which needs nothing but the engine.
std::filesystem::path WriteEmptyContent(const ScratchFolder& folder) {
    // Call this once per folder: copy_file throws when the target already exists. Tests that need
    // other content overwrite single files afterwards.
    auto content = folder.Path() / "content";
    std::filesystem::create_directories(content / "scenes");
    std::filesystem::create_directories(content / "config");
    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before the binary reads them.
    std::ofstream(content / "scenes" / "index.json") << R"({"scenes": ["Empty.json"]})";
    std::ofstream(content / "scenes" / "Empty.json") << R"({"objects": []})";
    std::filesystem::copy_file(c_fixture / "config" / "app.json", content / "config" / "app.json");
    return content;
}

TEST(GameBinaryTest, HelpListsTheOptions) {
    ScratchFolder folder;
    Process p = RunBinary(folder, {"--help"});
    EXPECT_EQ(p.exitCode, 0);
    for (const char* option :
         {"--headless", "--content", "--data-dir", "--script", "--trace", "--max-seconds"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option;
}

TEST(GameBinaryTest, UnknownOptionIsRefused) {
    ScratchFolder folder;
    Process p = RunBinary(folder, {"--headless", "--no-such-option"});
    EXPECT_NE(p.exitCode, 0);
    EXPECT_NE((p.out + p.err).find("--no-such-option"), std::string::npos) << p.out << p.err;
}

TEST(GameBinaryTest, TheScreenOptionTakesWidthByHeightAndRefusesAnythingElse) {
    // The sizes run from 1 to 16384 a side, so 0 and 16385 are the nearest refused values. The
    // whole text must match, which rules out a leading space, a minus sign and a third number, and
    // 99999999999 does not fit an int and must be refused rather than wrapped.
    const std::pair<const char*, std::optional<std::pair<int, int>>> cases[] = {
        {"1080x1920", std::make_pair(1080, 1920)},
        {"1080X2340", std::make_pair(1080, 2340)},
        {"1x16384", std::make_pair(1, 16384)},
        {"0x1920", std::nullopt},
        {"1080x", std::nullopt},
        {"x1920", std::nullopt},
        {"1080*1920", std::nullopt},
        {"-1080x1920", std::nullopt},
        {"1080x1920x3", std::nullopt},
        {"16385x100", std::nullopt},
        {" 1080x1920", std::nullopt},
        {"99999999999x1", std::nullopt},
    };
    for (const auto& [text, size] : cases)
        EXPECT_EQ(ParseScreenSize(text), size) << text;

    ScratchFolder folder;
    Process p = RunBinary(folder, {"--headless", "--screen", "1080by1920"});
    EXPECT_NE(p.exitCode, 0);
    EXPECT_NE((p.out + p.err).find("expected WIDTHxHEIGHT"), std::string::npos) << p.out << p.err;
}

TEST(GameBinaryTest, MaxSecondsEndsTheRunAndTheTraceIsWritten) {
    ScratchFolder folder;
    auto content = WriteEmptyContent(folder);
    // Neither folder of this path exists yet, so the game has to create the parent as well.
    auto data = folder.Path() / "new" / "data";
    auto trace = folder.Path() / "trace.jsonl";
    Process p = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                   data.string(), "--trace", trace.string(), "--max-seconds", "2"});
    EXPECT_EQ(p.exitCode, 0) << p.err;
    EXPECT_TRUE(std::filesystem::is_directory(data)) << "the data folder is created";
    auto lines = ReadTrace(trace);
    ASSERT_FALSE(lines.empty());
    auto loads = OfKind(lines, "scene_load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["index"], 0);
    EXPECT_EQ(loads[0]["name"], "Empty");
    double last = lines.back()["t"].get<double>();
    EXPECT_LE(last, 2.0 + 1e-6);
}

TEST(GameBinaryTest, BrokenScriptEndsWithExitCodeOne) {
    ScratchFolder folder;
    auto content = WriteEmptyContent(folder);
    std::ofstream(folder.Path() / "script.jsonl") << R"({"t": 0.1, "do": "dance"})"
                                                  << "\n";
    // No time limit is given, so the bad line at 0.1 s is what must end the run.
    Process p = RunBinary(
        folder, {"--headless", "--content", content.string(), "--data-dir", (folder.Path() / "data").string(),
                 "--script", (folder.Path() / "script.jsonl").string()});
    EXPECT_EQ(p.exitCode, 1);
    EXPECT_NE(p.err.find("script.jsonl:1: unknown command 'dance'"), std::string::npos) << p.err;
}

TEST(GameBinaryTest, ANumberBeyondADoubleInAnyFileEndsTheRunWithTheFileNamed) {
    struct Case {
        const char* file;  // below the content folder, or the script beside it
        const char* text;
        const char* expected;
    };
    // A double reaches about 1.8e308, so 1e400 and -1e400 both lie outside. One file is replaced
    // or added in each case while the others keep the text from WriteEmptyContent, so the message
    // must come from the reading of that file.
    const Case cases[] = {
        {"config/app.json", R"({"development_build": false, "window": {"width": 1e400}})",
         "app.json: not valid JSON: number out of range: '1e400'"},
        {"scenes/index.json", R"({"scenes": ["Empty.json"], "version": -1e400})",
         "scenes/index.json: not valid JSON: number out of range: '-1e400'"},
        {"scenes/Empty.json", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
         "scenes/Empty.json: not valid JSON: number out of range: '1e400'"},
        {"script.jsonl", R"({"t": 1e400, "do": "quit"})",
         "script.jsonl:1: not valid JSON: number out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchFolder folder;
        auto content = WriteEmptyContent(folder);
        const std::string file = c.file;
        std::vector<std::string> args = {"--headless",     "--quiet",    "--content",
                                         content.string(), "--data-dir", (folder.Path() / "data").string(),
                                         "--max-seconds",  "1"};
        // The game finds the content files by itself, but a script is read only when --script
        // names it.
        if (file == "script.jsonl") {
            std::ofstream(folder.Path() / file) << c.text << "\n";
            args.insert(args.end(), {"--script", (folder.Path() / file).string()});
        } else {
            std::ofstream(content / file) << c.text << "\n";
        }
        Process p = RunBinary(folder, args);
        EXPECT_EQ(p.exitCode, 1);
        EXPECT_NE(p.err.find(c.expected), std::string::npos) << p.err;
        // The common runtimes print a line with this word when an uncaught exception ends a
        // program, so its absence shows the error was handled.
        EXPECT_EQ(p.err.find("terminate"), std::string::npos) << p.err;
    }
}

TEST(GameBinaryTest, SceneListEntriesThatLeaveTheScenesFolderAreRefused) {
    // A climbing path, an absolute path, and a path that goes down before it climbs out of the
    // folder.
    for (const char* entry : {"../../outside/Outside.json", "/etc/Outside.json", "sub/../../Outside.json"}) {
        SCOPED_TRACE(entry);
        ScratchFolder folder;
        auto content = WriteEmptyContent(folder);
        // The file the first entry leads to really exists, so a refusal cannot be put down to a
        // missing file there.
        std::filesystem::create_directories(folder.Path() / "outside");
        std::ofstream(folder.Path() / "outside" / "Outside.json") << R"({"objects": []})";
        std::ofstream(content / "scenes" / "index.json") << Json{{"scenes", {"Empty.json", entry}}}.dump();
        Process p = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                       (folder.Path() / "data").string(), "--max-seconds", "1"});
        EXPECT_EQ(p.exitCode, 1);
        // The bad entry is second in the list, and counting starts at 0, hence scene 1. It is
        // refused although the empty scene 0 is the one a run starts in.
        EXPECT_NE(p.err.find(std::string("scenes/index.json: scene 1: '") + entry +
                             "' is not a file in the scenes folder"),
                  std::string::npos)
            << p.err;
    }
}

TEST(GameBinaryTest, AnUnusableSaveFileIsKeptAsideAndTheGameStartsOnAFreshOne) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> write;
        const char* reason;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::filesystem::path& file) { std::ofstream(file) << std::string(5000, 'x'); },
         "file is not a database"},
        {"newer layout",
         [](const std::filesystem::path& file) {
             sqlite3* db = nullptr;
             // Makes a real database whose user_version, 9, is above what the game itself writes;
             // it has to be closed before the test reads its bytes for the later comparison.
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE kv2(a); PRAGMA user_version=9;", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         "written by a newer version of the game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        auto content = WriteEmptyContent(folder);
        const auto data = folder.Path() / "data";
        std::filesystem::create_directories(data);
        const auto save = data / "save.db";
        c.write(save);
        // Read before the run, as the game moves the file aside and puts a new one under the same
        // name.
        const std::string before = ReadWholeFile(save);
        Process p = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                       data.string(), "--max-seconds", "1"});
        EXPECT_EQ(p.exitCode, 0) << p.err;
        std::vector<std::filesystem::path> kept;
        // The end of the kept file's name is not known here, so it is looked for by prefix;
        // exactly one may turn up.
        for (const auto& entry : std::filesystem::directory_iterator(data))
            if (entry.path().filename().string().starts_with("save.db.damaged-"))
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadWholeFile(kept[0]), before) << "the old file is kept byte for byte";
        EXPECT_NE(p.err.find(c.reason), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("kept as '" + kept[0].string() + "'"), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("fresh save file '" + save.string() + "'"), std::string::npos) << p.err;
        std::string error;
        // Opening the new file here shows that it is a usable database and not merely present.
        auto fresh = SqliteKeyValueStore::Open(save, &error);
        EXPECT_NE(fresh, nullptr) << error;
    }
}

TEST(GameBinaryTest, AClockRunStampsEventsWithTheRealUtcMomentOfItsLocalTime) {
    // Noon on 23 December in each zone is this moment in UTC.
    struct Case {
        const char* tz;
        const char* utc;
        double epochSeconds;
    };
    // Tokyo is 9 hours ahead, so its noon is 03:00 UTC, 32400 s before 1798027200. New York is 5
    // hours behind in December, so its noon is 17:00 UTC, 18000 s after.
    const Case cases[] = {{"UTC", "2026-12-23T12:00:00", 1798027200.0},
                          {"Asia/Tokyo", "2026-12-23T03:00:00", 1797994800.0},
                          {"America/New_York", "2026-12-23T17:00:00", 1798045200.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        ScratchFolder folder;
        const auto data = folder.Path() / "data";
        // TZ is set for the child process, so the test's own zone does not matter. Without
        // --content the game uses its default content, and a run of that must send the event read
        // below.
        Process p = RunGameBinary(folder.Path(),
                                  {"--headless", "--quiet", "--data-dir", data.string(), "--clock",
                                   "2026-12-23T12:00:00", "--max-seconds", "1"},
                                  {std::string("TZ=") + c.tz});
        ASSERT_EQ(p.exitCode, 0) << p.err;
        std::ifstream events(data / "analytics_events.jsonl");
        std::string line;
        ASSERT_TRUE(std::getline(events, line)) << "no event in the events file";
        const Json event = Json::parse(line);
        EXPECT_TRUE(event["time"].get<std::string>().starts_with(c.utc)) << event["time"];
        // Stays 0 when the event has no timestamp, which then fails the comparison below.
        double stamp = 0;
        for (const Json& param : event["params"])
            if (param[0] == "event_timestamp") stamp = param[1].get<double>();
        // Compared exactly: the first event has to carry the very moment given with --clock,
        // turned to UTC.
        EXPECT_EQ(stamp, c.epochSeconds);
    }
}

TEST(GameBinaryTest, ASecondGameOnTheSameDataFolderSaysSoAndWritesNothing) {
    ScratchFolder folder;
    auto content = WriteEmptyContent(folder);
    const auto data = folder.Path() / "data";
    std::filesystem::create_directories(data);
    std::string error;
    {
        // The first game, still running.
        auto first = DataFolderLock::Acquire(data, &error);
        // The lock held by the test stands for a running game, and the inner block ends its life
        // before the later run.
        ASSERT_NE(first, nullptr) << error;
        Process second = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(),
                                            "--data-dir", data.string(), "--max-seconds", "1"});
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_NE(second.err.find("another game is running on the data folder '" + data.string() + "'"),
                  std::string::npos)
            << second.err;
        // The listing must hold the lock file and nothing else: the second game has to give up
        // before it makes a save file or any other file.
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(data))
            files.push_back(entry.path().filename());
        EXPECT_EQ(files, std::vector<std::string>{DataFolderLock::c_fileName});
    }
    // Once the first game has ended, the folder is free again; what a killed write left goes.
    std::ofstream(data / ".remote_config.json.part-Ab12Cd") << "{\"half";
    // This run takes the freed folder, so it may create its save and remove the half-written file;
    // while another game held the lock, such a file could still be in use.
    Process later = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                       data.string(), "--max-seconds", "1"});
    EXPECT_EQ(later.exitCode, 0) << later.err;
    EXPECT_TRUE(std::filesystem::exists(data / "save.db"));
    EXPECT_FALSE(std::filesystem::exists(data / ".remote_config.json.part-Ab12Cd"));
}

// A file named on the command line that is no file: exit 1 and a message naming the option and
// the path, never an abort, a hang on an endless device, or a silent success.
TEST(GameBinaryTest, CommandLineFilesThatAreNoFilesEndTheRunWithTheOptionAndPathNamed) {
    ScratchFolder folder;
    auto content = WriteEmptyContent(folder);
    const auto data = folder.Path() / "data";
    const auto dir = folder.Path() / "a folder";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* option;
        std::string path;
        const char* problem;
    };
    // The devices never come to an end, so the kind of file has to be checked before reading; a
    // plain read to the end would hang.
    const Case cases[] = {
        {"--settings", dir.string(), "it is a folder, not a file"},
        {"--remote-file", dir.string(), "it is a folder, not a file"},
        {"--script", dir.string(), "it is a folder, not a file"},
        {"--remote-file", "/dev/urandom", "it is not a regular file"},
        {"--settings", "/dev/zero", "it is not a regular file"},
        {"--script", (folder.Path() / "missing.jsonl").string(), "there is no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.path);
        Process p = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                       data.string(), "--max-seconds", "1", c.option, c.path});
        EXPECT_EQ(p.exitCode, 1) << p.err;
        EXPECT_NE(p.err.find(std::string("error: ") + c.option + " '" + c.path + "': " + c.problem),
                  std::string::npos)
            << p.err;
    }
    // A file over the size bound (sparse: no disk is used).
    const auto huge = folder.Path() / "huge.json";
    std::ofstream(huge).close();
    // One byte over the bound is the smallest size that must be refused.
    std::filesystem::resize_file(huge, c_maxInputFileBytes + 1);
    Process p = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                   data.string(), "--max-seconds", "1", "--remote-file", huge.string()});
    EXPECT_EQ(p.exitCode, 1);
    EXPECT_NE(p.err.find("error: --remote-file '" + huge.string() + "': it is "), std::string::npos) << p.err;
}

// An advance beyond what the clocks' milliseconds hold was a signed overflow; now a script error.
TEST(GameBinaryTest, AClockAdvanceOutOfRangeIsAScriptError) {
    ScratchFolder folder;
    auto content = WriteEmptyContent(folder);
    struct Case {
        const char* advance;
        int exitCode;
    };
    // The bound itself, 3155760000, is accepted and one second more is refused. 9.3e15 s would be
    // 9.3e18 ms, just past the 9.22e18 that a signed 64-bit number holds. Stepping back is
    // allowed, as -86400 shows, but not without limit, as -1e300 shows.
    const Case cases[] = {{"1e300", 1},  {"-1e300", 1},     {"3155760001", 1},
                          {"9.3e15", 1}, {"3155760000", 0}, {"-86400", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        // The number goes into the script as text, so the game's own parser meets it exactly as
        // spelled in the table.
        std::ofstream(folder.Path() / "script.jsonl")
            << R"({"t": 0.1, "do": "clock", "advance": )" << c.advance << "}\n";
        Process p = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                       (folder.Path() / "data").string(), "--max-seconds", "1", "--script",
                                       (folder.Path() / "script.jsonl").string()});
        EXPECT_EQ(p.exitCode, c.exitCode) << p.err;
        if (c.exitCode) {
            EXPECT_NE(p.err.find("script.jsonl:1: clock: \"advance\" must be at most 3155760000 seconds"),
                      std::string::npos)
                << p.err;
        }
    }
}

TEST(GameBinaryTest, ALevelTheCourseDoesNotHaveEndsTheRunWithExitCodeOne) {
    ScratchFolder folder;
    auto content = WriteEmptyContent(folder);
    // Replaces the index from WriteEmptyContent. Three scenes give two levels, as scene 0 comes
    // before the first level and does not count as one.
    std::ofstream(content / "scenes" / "index.json")
        << R"({"scenes": ["Empty.json", "Empty.json", "Empty.json"]})";
    // 0 and 3 lie just outside the range 1 to 2; 40 is far outside, and -1 shows that a leading
    // minus is read as a value and not as another option.
    for (const char* level : {"0", "3", "40", "-1"}) {
        SCOPED_TRACE(level);
        Process p =
            RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                               (folder.Path() / "data").string(), "--max-seconds", "1", "--level", level});
        EXPECT_EQ(p.exitCode, 1);
        EXPECT_NE(
            p.err.find(std::string("--level ") + level + ": there is no such level; the levels are 1 to 2"),
            std::string::npos)
            << p.err;
    }
    // The highest valid level runs, so the upper bound is not refused by mistake.
    Process fine =
        RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                           (folder.Path() / "data").string(), "--max-seconds", "1", "--level", "2"});
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
}

// The game's own files in the data folder are never opened through a symbolic link: a link to a
// path outside would make a database or an empty file at its target (as root, anywhere).
TEST(GameBinaryTest, LinksInPlaceOfTheGamesOwnFilesAreRefusedAndTheirTargetsLeftAlone) {
    // save.db-wal is the write-ahead log that SQLite itself opens beside the database, so checking
    // save.db alone would not be enough.
    for (const char* name : {"save.db", "save.db-wal", "game.lock"}) {
        SCOPED_TRACE(name);
        ScratchFolder folder;
        auto content = WriteEmptyContent(folder);
        const auto data = folder.Path() / "data";
        const auto outside = folder.Path() / "outside";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(outside);
        // The target does not exist, so the link dangles: a game that opened the path for writing
        // would create the file behind it.
        std::filesystem::create_symlink(outside / "target", data / name);
        Process p = RunBinary(folder, {"--headless", "--quiet", "--content", content.string(), "--data-dir",
                                       data.string(), "--max-seconds", "1"});
        EXPECT_EQ(p.exitCode, 1);
        EXPECT_NE(p.err.find("is a symbolic link; the game does not follow links in its data folder"),
                  std::string::npos)
            << p.err;
        EXPECT_FALSE(std::filesystem::exists(outside / "target")) << "nothing is made at the link's target";
        EXPECT_TRUE(std::filesystem::is_symlink(data / name))
            << "the link itself is left for the player to see";
    }
}

TEST(GameBinaryTest, QuittingWithTheShopOpenSendsItsClosingEventWhileTheServicesAreThere) {
    ScratchFolder folder;
    const auto data = folder.Path() / "data";
    // Nothing in the script closes the shop; the run ends at 2 s with it still open, so
    // shop_closed can come only from the shutting down.
    std::ofstream(folder.Path() / "script.jsonl") << R"({"t": 1.0, "do": "press", "handler": "Show"})"
                                                  << "\n";
    Process p =
        RunGameBinary(folder.Path(),
                      {"--headless", "--quiet", "--data-dir", data.string(), "--clock", "2026-12-23T12:00:00",
                       "--script", (folder.Path() / "script.jsonl").string(), "--max-seconds", "2"},
                      {"TZ=UTC"});
    ASSERT_EQ(p.exitCode, 0) << p.err;
    std::ifstream events(data / "analytics_events.jsonl");
    std::vector<Json> lines;
    for (std::string line; std::getline(events, line);)
        lines.push_back(Json::parse(line));
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.end()[-2]["name"], "shop_open");
    const Json& closed = lines.back();
    // The event must be written before the services that send events are torn down; sent any
    // later, it would be missing from the file.
    ASSERT_EQ(closed["name"], "shop_closed") << "the last event of the run reaches the events file";
    EXPECT_TRUE(closed["time"].get<std::string>().starts_with("2026-12-23T12:00:0")) << closed["time"];
    for (const Json& param : closed["params"]) {
        if (param[0] == "day") {
            EXPECT_EQ(param[1], 0);
        }
        if (param[0] == "character") {
            EXPECT_EQ(param[1], 0);
        }
        if (param[0] == "event_timestamp") {
            // Noon is 1798027200 in epoch seconds, so the centre is 1 s into the run and the
            // allowance covers the whole run of 2 s.
            EXPECT_NEAR(param[1].get<double>(), 1798027201.0, 1.0);
        }
    }
}

TEST(GameBinaryTest, AutomaticPlayGoesOnFromLevelToLevelUntilTheTimeLimit) {
    ScratchFolder folder;
    auto trace = folder.Path() / "trace.jsonl";
    // No --content is given, so this plays the game's default levels, and with no script it is
    // --autoplay that has to carry the play along.
    Process p = RunBinary(
        folder, {"--headless", "--quiet", "--autoplay", "--data-dir", (folder.Path() / "data").string(),
                 "--trace", trace.string(), "--max-seconds", "40"});
    EXPECT_EQ(p.exitCode, 0) << p.err;
    std::vector<int> loaded;
    for (const auto& line : OfKind(ReadTrace(trace), "scene_load"))
        loaded.push_back(line["index"].get<int>());
    // Each level takes at most 2 + 20 + 3 seconds of play: level 2 is reached well within 40 s.
    ASSERT_GE(loaded.size(), 3u);
    // loaded[0] is the scene the game starts in, and the levels follow it in order. By the bound
    // above, level 1 is over after 25 s at the latest, which leaves 15 s of the 40.
    EXPECT_EQ(loaded[1], 1);
    EXPECT_EQ(loaded[2], 2);
}

}  // namespace
}  // namespace vx::test_support
