// Level 1 played in the real window from a fresh data folder, as a player would start it: the
// main menu, play, the first swipe of the level's recorded solution. The window's pictures come
// from the script's screenshot lines and its sound from OpenAL's wave writer, so the test sees
// what a player would see and hear. Skipped when the machine has no display (test.sh starts a
// virtual one).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "platform/ScratchFolder.h"
#include "support/GameProcess.h"

namespace vx {
namespace {

using nlohmann::json;
using test_support::ScratchFolder;

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    return x11 && *x11;
}

std::string Slurp(const std::filesystem::path& file) {
    return test_support::ReadWholeFile(file);
}

using Process = test_support::GameProcess;

// Runs the game binary with the caller's environment, minus the variables in `replace` (given
// as NAME=VALUE), which take their place. A game window that lost the focus to another window on
// the same display could wait for it: past a generous deadline the run is stopped and fails.
Process RunGame(const ScratchFolder& folder, std::vector<std::string> args,
                const std::vector<std::string>& replace) {
    return test_support::RunGameBinary(folder.Path(), std::move(args), replace);
}

// A screenshot, addressed from its top left like the window.
struct Picture {
    std::shared_ptr<Texture> texture;
    int width() const { return texture->width(); }
    int height() const { return texture->height(); }
    const uint8_t* At(int x, int y) const {  // the texture keeps its rows bottom to top
        size_t row = static_cast<size_t>(height() - 1 - y);
        return texture->pixels().data() + (row * static_cast<size_t>(width()) + static_cast<size_t>(x)) * 4;
    }
};

Picture LoadPicture(const std::filesystem::path& file) {
    std::string error;
    Picture p{Texture::Load(file.string(), &error)};
    EXPECT_TRUE(p.texture) << file << ": " << error;
    return p;
}

size_t DistinctColours(const Picture& p) {
    std::set<uint32_t> colours;
    for (int y = 0; y < p.height(); y += 3)
        for (int x = 0; x < p.width(); x += 3) {
            const uint8_t* c = p.At(x, y);
            colours.insert(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
        }
    return colours.size();
}

// Pixels of the rows [fromY, toY) that differ by more than a faint shade in any channel.
int DifferingPixels(const Picture& a, const Picture& b, int fromY, int toY) {
    int count = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            for (int i = 0; i < 3; ++i)
                if (std::abs(int(p[i]) - int(q[i])) > 24) {
                    ++count;
                    break;
                }
        }
    return count;
}

// Where the player's figure is: the pixels of its blue clothes (the default skin), below the
// top bar of the in-game menu. Sky, grass, trees and coins are all far from that blue.
struct Blob {
    int pixels = 0;
    double x = 0, y = 0;
};
Blob FigurePixels(const Picture& p) {
    Blob blob;
    for (int y = p.height() / 8; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const uint8_t* c = p.At(x, y);
            if (c[2] > c[0] + 50 && c[2] > c[1] + 25 && c[0] < 110) {
                ++blob.pixels;
                blob.x += x;
                blob.y += y;
            }
        }
    if (blob.pixels > 0) {
        blob.x /= blob.pixels;
        blob.y /= blob.pixels;
    }
    return blob;
}

// The mixed output of OpenAL's wave writer: frames of interleaved samples, as floats in [-1, 1].
struct Wave {
    int channels = 0, rate = 0;
    std::vector<float> samples;
    double seconds() const { return channels && rate ? double(samples.size()) / channels / rate : 0; }
    double Rms(double from, double to) const {
        size_t a = static_cast<size_t>(std::max(0.0, from) * rate) * channels;
        size_t b = std::min(samples.size(), static_cast<size_t>(std::max(0.0, to) * rate) * channels);
        double sum = 0;
        for (size_t i = a; i < b; ++i)
            sum += double(samples[i]) * samples[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    /// Seconds of the first sample louder than `level`.
    std::optional<double> FirstSound(float level) const {
        for (size_t i = 0; i < samples.size(); ++i)
            if (std::fabs(samples[i]) > level) return double(i / channels) / rate;
        return std::nullopt;
    }
};

// Reads 16-bit integer or 32-bit float WAV data, plain or in the extensible format. The writer
// fills in the sizes when the device closes; a file without them is read to its end.
std::optional<Wave> ReadWave(const std::filesystem::path& file, std::string* error) {
    std::string b = Slurp(file);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        *error = "not a WAV file (" + std::to_string(b.size()) + " bytes)";
        return std::nullopt;
    }
    Wave w;
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        std::string id = b.substr(at, 4);
        size_t size = u32(at + 4), body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            format = u16(body);
            w.channels = u16(body + 2);
            w.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (format == 0xFFFE && size >= 26) format = u16(body + 24);  // the sub-format's tag
        } else if (id == "data") {
            if (size == 0 || body + size > b.size()) size = b.size() - body;
            if (!(format == 1 && bits == 16) && !(format == 3 && bits == 32)) {
                *error = "sample format " + std::to_string(format) + "/" + std::to_string(bits) + " bits";
                return std::nullopt;
            }
            size_t count = size / (bits / 8);
            w.samples.resize(count);
            for (size_t i = 0; i < count; ++i) {
                if (bits == 16) {
                    w.samples[i] = static_cast<int16_t>(u16(body + i * 2)) / 32768.0f;
                } else {
                    std::memcpy(&w.samples[i], b.data() + body + i * 4, 4);
                }
            }
            return w.channels > 0 && w.rate > 0 ? std::optional<Wave>(w) : std::nullopt;
        }
        at = body + size + (size & 1);
    }
    *error = "no sample data";
    return std::nullopt;
}

std::vector<json> ReadLines(const std::filesystem::path& file) {
    std::vector<json> lines;
    std::ifstream in(file);
    std::string text;
    while (std::getline(in, text))
        if (!text.empty()) lines.push_back(json::parse(text));
    return lines;
}

TEST(WindowPlayTest, LevelOneInTheWindowShowsTheMenuLaunchesTheFigureAndSounds) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
    ScratchFolder folder;
    const auto dir = folder.Path();
    const std::filesystem::path content = VX_DEFAULT_CONTENT;

    // The level's recorded solution up to its first swipe, with pictures of the main menu, of
    // the figure waiting for the swipe and of the figure in flight.
    std::optional<json> press, swipe;
    for (json& line : ReadLines(content / "solutions" / "level1.jsonl")) {
        if (!press && line["do"] == "press") press = line;
        if (!swipe && line["do"] == "swipe") swipe = line;
    }
    ASSERT_TRUE(press && swipe) << "the level's solution presses play and swipes";
    const double pressAt = press->value("t", 1.0), swipeAt = swipe->value("t", 2.0);
    ASSERT_LT(pressAt + 0.5, swipeAt);
    auto shot = [&](double t, const char* name) {
        return json{{"t", t}, {"do", "screenshot"}, {"file", (dir / name).string()}};
    };
    {
        std::ofstream script(dir / "script.jsonl");
        for (const json& line :
             {shot(pressAt - 0.2, "menu.png"), *press, shot(swipeAt - 0.1, "ready.png"), *swipe,
              shot(swipeAt + 0.6, "flight.png"), json{{"t", swipeAt + 1.2}, {"do", "quit"}}})
            script << line.dump() << "\n";
    }
    // OpenAL Soft writes what it mixes into a WAV file (test.sh's null output is replaced for
    // this child only).
    std::ofstream(dir / "alsoft.conf")
        << "[general]\ndrivers = wave\n[wave]\nfile = " << (dir / "out.wav").string() << "\n";

    Process p = RunGame(folder,
                        {"--level", "1", "--data-dir", (dir / "data").string(), "--script",
                         (dir / "script.jsonl").string(), "--trace", (dir / "trace.jsonl").string()},
                        {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + (dir / "alsoft.conf").string()});
    ASSERT_EQ(p.exitCode, 0) << p.out << p.err;
    const std::vector<json> trace = ReadLines(dir / "trace.jsonl");

    // Every shader program was linked before the level's first picture (at the renderer's and
    // the UI's start): that frame does not wait for the driver's compiler.
    const std::regex firstFrame(
        R"(First frame of scene 'Level1' built and drawn in [0-9.]+ ms; shader programs linked in it: (\d+))");
    std::optional<std::string> linked;
    for (const json& e : trace) {
        std::smatch m;
        const std::string text = e.value("text", "");
        if (e["kind"] == "log" && std::regex_search(text, m, firstFrame)) linked = m[1].str();
    }
    ASSERT_TRUE(linked) << "the renderer logs the level's first frame";
    EXPECT_EQ(*linked, "0");

    // The swipe launched the figure: a jump is counted and the jump sound started.
    std::optional<double> jumpSound, firstSound;
    int jumps = 0;
    for (const json& e : trace) {
        if (e["kind"] == "sound" && !firstSound) firstSound = e["t"].get<double>();
        if (e["kind"] == "sound" && e["name"] == "Jump" && !jumpSound) jumpSound = e["t"].get<double>();
        if (e["kind"] == "snapshot") jumps = std::max(jumps, e["jumps"].get<int>());
    }
    ASSERT_TRUE(jumpSound) << p.out;
    EXPECT_GE(jumps, 1);

    // Pictures of the window's size with a whole scene in them.
    const json settings = json::parse(Slurp(content / "config" / "app.json"));
    const int width = settings["window"]["width"], height = settings["window"]["height"];
    Picture menu = LoadPicture(dir / "menu.png"), ready = LoadPicture(dir / "ready.png"),
            flight = LoadPicture(dir / "flight.png");
    ASSERT_TRUE(menu.texture && ready.texture && flight.texture) << p.out;
    for (const Picture* picture : {&menu, &ready, &flight}) {
        EXPECT_EQ(picture->width(), width);
        EXPECT_EQ(picture->height(), height);
        EXPECT_GT(DistinctColours(*picture), 100u);
    }
    // Play took the main menu's buttons off the lower part of the screen.
    EXPECT_GT(DifferingPixels(menu, ready, height / 2, height), width * height / 50);

    // The figure left its place: its clothes are seen in both pictures, far apart, the figure
    // up in the air after the swipe.
    Blob before = FigurePixels(ready), after = FigurePixels(flight);
    ASSERT_GT(before.pixels, 300) << "no figure in the picture before the swipe";
    ASSERT_GT(after.pixels, 300) << "no figure in the picture after the swipe";
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 40.0)
        << "from " << before.x << "," << before.y << " to " << after.x << "," << after.y;
    EXPECT_LT(after.y, before.y - 30);
    // Where the figure stood, the picture changed.
    int changed = 0, figure = 0;
    for (int y = height / 8; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* c = ready.At(x, y);
            if (!(c[2] > c[0] + 50 && c[2] > c[1] + 25 && c[0] < 110)) continue;
            ++figure;
            const uint8_t* d = flight.At(x, y);
            if (std::abs(int(c[0]) - d[0]) + std::abs(int(c[1]) - d[1]) + std::abs(int(c[2]) - d[2]) > 60)
                ++changed;
        }
    EXPECT_GT(changed, figure * 3 / 4);

    // Sound came out: the writer's output starts with the first sound of the run (the music,
    // as the level loads), which tells where game time lies in the file; right after the jump
    // sound the output is loud, and before it there was a stretch with only the quiet music.
    std::string error;
    auto wave = ReadWave(dir / "out.wav", &error);
    ASSERT_TRUE(wave) << error << "\n" << p.out << p.err;
    ASSERT_TRUE(firstSound);
    auto onset = wave->FirstSound(1e-3f);
    ASSERT_TRUE(onset) << "the output is silent over " << wave->seconds() << " s";
    const double offset = *onset - *firstSound;
    const double jumpInFile = *jumpSound + offset;
    // The output is written as it is mixed, in real time: on a busy machine it may drift from
    // game time by a few frames, so the jump is looked for around where the trace puts it.
    double jumpLoudness = 0;
    for (double shift = -0.5; shift <= 0.5; shift += 0.05)
        jumpLoudness = std::max(jumpLoudness, wave->Rms(jumpInFile + shift - 0.1, jumpInFile + shift + 0.5));
    EXPECT_GT(jumpLoudness, 0.01) << "jump at " << jumpInFile << " s of " << wave->seconds() << " s";
    bool quiet = false;
    for (double t = *onset + 0.5; t + 0.25 < jumpInFile - 0.6 && !quiet; t += 0.05)
        quiet = wave->Rms(t, t + 0.25) < jumpLoudness / 2;
    EXPECT_TRUE(quiet) << "no quiet stretch between the first sound and the jump (" << jumpLoudness
                       << " loud)";
}

// A recorded solution played in the window, whose frames fall where the machine puts them,
// replays the same game as headless at 1/60 s: the same finish at the same step, and before it
// the figure where the headless run had it, to the bit. A headless snapshot is taken every frame;
// each window snapshot (at the end of one of its own frames) must meet one of them, in order.
TEST(WindowPlayTest, ASolutionPlayedInTheWindowReplaysTheHeadlessRunToTheBit) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
    const std::filesystem::path content = VX_DEFAULT_CONTENT;
    for (int level : {12, 20, 28}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ScratchFolder folder;
        const auto dir = folder.Path();
        const std::string solution =
            (content / "solutions" / ("level" + std::to_string(level) + ".jsonl")).string();
        auto run = [&](const std::string& name, std::vector<std::string> extra) {
            std::vector<std::string> args = {"--level",    std::to_string(level),
                                             "--data-dir", (dir / name).string(),
                                             "--script",   solution,
                                             "--trace",    (dir / (name + ".jsonl")).string(),
                                             "--quiet"};
            args.insert(args.end(), extra.begin(), extra.end());
            Process p = RunGame(folder, args, {});
            EXPECT_EQ(p.exitCode, 0) << name << ": " << p.out << p.err;
            return ReadLines(dir / (name + ".jsonl"));
        };
        const std::vector<json> headless = run("headless", {"--headless", "--snapshot-every", "0.01"});
        const std::vector<json> window = run("window", {"--snapshot-every", "0.1"});

        auto finish = [](const std::vector<json>& trace) -> std::optional<double> {
            for (const json& e : trace)
                if (e["kind"] == "event" && e.value("name", "") == "level_completed")
                    return e["t"].get<double>();
            return std::nullopt;
        };
        const std::optional<double> headlessFinish = finish(headless), windowFinish = finish(window);
        ASSERT_TRUE(headlessFinish) << "the solution completes the level headless";
        ASSERT_TRUE(windowFinish) << "the solution completes the level in the window";
        EXPECT_EQ(*windowFinish, *headlessFinish);

        std::vector<const json*> steps;
        for (const json& e : headless)
            if (e["kind"] == "snapshot") steps.push_back(&e);
        size_t at = 0;
        int met = 0;
        for (const json& e : window) {
            if (e["kind"] != "snapshot" || e["state"] != "playing" || e["t"].get<double>() >= *headlessFinish)
                continue;
            size_t found = at;
            while (found < steps.size() && (*steps[found])["pelvis"] != e["pelvis"])
                ++found;
            ASSERT_LT(found, steps.size()) << "the window's figure at t = " << e["t"] << " is at "
                                           << e["pelvis"] << ", where the headless run never had it";
            EXPECT_EQ((*steps[found])["jumps"], e["jumps"]) << "t = " << e["t"];
            EXPECT_EQ((*steps[found])["coins"], e["coins"]) << "t = " << e["t"];
            at = found;
            ++met;
        }
        EXPECT_GE(met, 40) << "window snapshots compared while playing";
    }
}

// Giving back the libraries' load-time pages (LibraryPageRelease, on every level's systems) changes
// nothing a player sees: level 3's solution plays to its finish in the window with it and without
// it, and the pictures before the first swipe and on the level-complete card are the same.
TEST(WindowPlayTest, GivingBackLoadTimePagesLeavesPlayAndPicturesAsTheyWere) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (test.sh starts a virtual one)";
    ScratchFolder folder;
    const auto dir = folder.Path();
    const std::filesystem::path shipped = VX_DEFAULT_CONTENT;
    const std::filesystem::path plain = dir / "content";
    std::filesystem::copy(shipped, plain, std::filesystem::copy_options::recursive);
    {
        const auto file = plain / "templates" / "level" / "Systems.json";
        json systems = json::parse(Slurp(file));
        json& children = systems["object"]["children"];
        const size_t before = children.size();
        for (auto it = children.begin(); it != children.end();)
            it = it->value("components", json::array()).dump().find("LibraryPageRelease") != std::string::npos
                     ? children.erase(it)
                     : it + 1;
        ASSERT_EQ(children.size() + 1, before) << "the level's systems carry the page release";
        std::ofstream(file) << systems.dump(1);
    }

    std::vector<json> solution = ReadLines(shipped / "solutions" / "level3.jsonl");
    std::optional<double> swipeAt;
    double last = 0;
    for (const json& line : solution) {
        if (!swipeAt && line["do"] == "swipe") swipeAt = line["t"].get<double>();
        last = std::max(last, line.value("t", 0.0));
    }
    ASSERT_TRUE(swipeAt);
    auto play = [&](const std::string& name, const std::filesystem::path& content) {
        // The script's lines go in time order: the solution's with the two pictures among them.
        std::vector<json> lines;
        for (const json& line : solution)
            if (line["do"] != "quit") lines.push_back(line);
        for (const auto& [t, picture] : {std::pair{*swipeAt - 0.1, "ready"}, std::pair{last - 0.5, "card"}})
            lines.push_back(json{
                {"t", t}, {"do", "screenshot"}, {"file", (dir / (name + "-" + picture + ".png")).string()}});
        lines.push_back(json{{"t", last}, {"do", "quit"}});
        std::stable_sort(lines.begin(), lines.end(),
                         [](const json& a, const json& b) { return a.value("t", 0.0) < b.value("t", 0.0); });
        std::ofstream script(dir / (name + ".jsonl"));
        for (const json& line : lines)
            script << line.dump() << "\n";
        script.close();
        Process p = RunGame(folder,
                            {"--content", content.string(), "--level", "3", "--data-dir",
                             (dir / name).string(), "--script", (dir / (name + ".jsonl")).string(), "--trace",
                             (dir / (name + "-trace.jsonl")).string(), "--quiet"},
                            {});
        EXPECT_EQ(p.exitCode, 0) << name << ": " << p.out << p.err;
        int completed = 0;
        for (const json& e : ReadLines(dir / (name + "-trace.jsonl")))
            if (e["kind"] == "event" && e.value("name", "") == "level_completed") ++completed;
        EXPECT_EQ(completed, 1) << name << ": the solution finishes the level";
    };
    play("released", shipped);
    play("kept", plain);
    for (const char* picture : {"ready", "card"}) {
        SCOPED_TRACE(picture);
        Picture a = LoadPicture(dir / (std::string("released-") + picture + ".png"));
        Picture b = LoadPicture(dir / (std::string("kept-") + picture + ".png"));
        ASSERT_TRUE(a.texture && b.texture);
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        EXPECT_GT(DistinctColours(a), 100u);
        // Two runs of one build differ by a few tenths of a percent of the pixels before the
        // swipe (the coins spin with the frames' times) and by less on the card.
        EXPECT_LT(DifferingPixels(a, b, 0, a.height()), a.width() * a.height() / 50);
    }
}

}  // namespace
}  // namespace vx
