/*
 * Checks that JSON text is either parsed or refused with a readable reason. ParseJson returns a
 * result that tests false on failure and fills the error string when given one. ParseOrderedJson
 * is checked for key order and range errors, and FindJsonTooDeep is called directly to compare
 * exact byte offsets.
 */
#include "engine/JsonParse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vx {
namespace {

std::string Nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

TEST(JsonParseTest, ParsesOrdinaryDocuments) {
    std::string error;
    const auto doc = ParseJson(R"({"a": [1, 2.5, "x{[\"]"], "b": {"c": null}})", &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ((*doc)["a"][2], "x{[\"]");
    const auto ordered = ParseOrderedJson(R"({"z": 1, "a": 2})");
    ASSERT_TRUE(ordered);
    // Keys keep their order in the text; sorted keys would put "a" first.
    EXPECT_EQ(ordered->begin().key(), "z");
}

TEST(JsonParseTest, RefusesNestingBeyondTheLimitWithoutOverflowingTheStack) {
    EXPECT_TRUE(ParseJson(Nested(c_jsonMaxDepth)));
    std::string error;
    // The 257th opener is the first one too deep, and offsets count from zero, so the error names
    // byte 256.
    EXPECT_FALSE(ParseJson(Nested(c_jsonMaxDepth + 1), &error));
    EXPECT_EQ(error, "nested deeper than 256 levels (at byte 256)");
    // A megabyte of nesting, as a hostile server could send.
    std::string deep;
    // Each round adds five bytes and one level, and nothing is closed, so the depth message must
    // win over a syntax error.
    for (int i = 0; i < 170000; ++i)
        deep += "{\"a\":";
    EXPECT_FALSE(ParseJson(deep, &error));
    EXPECT_TRUE(error.starts_with("nested deeper than")) << error;
    // Brackets inside strings do not count.
    EXPECT_TRUE(ParseJson("[\"" + std::string(1000, '[') + "\"]"));
}

// The guard's own edges: escapes inside strings, and closers that come before their openers.
TEST(JsonParseTest, TheDepthGuardSkipsEscapesInStringsAndNeverCountsBelowZero) {
    const std::string deep = Nested(c_jsonMaxDepth + 1);
    struct Case {
        const char* name;
        std::string text;
        std::optional<size_t> tooDeepAt;
    };
    // The escape cases start with seven bytes that open one level, so the 256th opener of deep, at
    // byte 7 + 255 = 262, reaches level 257. Leading closers leave the depth at zero, which puts
    // the 257th opener at 300 + 256 = 556.
    const Case cases[] = {
        {"an escaped quote does not end the string before deep nesting", "[\"\\\"\", " + deep + "]",
         6 + c_jsonMaxDepth},
        {"brackets after an escaped quote stay inside the string", "[\"\\\"" + std::string(1000, '[') + "\"]",
         std::nullopt},
        {"an escaped backslash ends its escape", "[\"\\\\\", " + deep + "]", 6 + c_jsonMaxDepth},
        {"closers first do not buy extra depth", std::string(300, ']') + deep, 300 + c_jsonMaxDepth},
        {"closers first, then nesting within the limit", std::string(300, '}') + Nested(c_jsonMaxDepth),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindJsonTooDeep(c.text), c.tooDeepAt);
    }
    std::string error;
    EXPECT_FALSE(ParseJson(cases[0].text, &error));
    EXPECT_TRUE(error.starts_with("nested deeper than")) << error;
}

TEST(JsonParseTest, NumbersBeyondADoubleAreAnErrorNotAnException) {
    // The largest double is about 1.8e308, so each of these overflows.
    for (const char* text : {"1e400", "[-1e400]", R"({"price": 1e999})"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ParseJson(text, &error));
        EXPECT_TRUE(error.starts_with("number out of range: '")) << error;
        EXPECT_FALSE(ParseOrderedJson(text));
    }
}

TEST(JsonParseTest, SyntaxErrorsGiveTheParsersReason) {
    std::string error;
    EXPECT_FALSE(ParseJson("{\"a\": }", &error));
    EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
    // The JSON library's own exception prefix must not reach the caller.
    EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    EXPECT_FALSE(ParseJson("", &error));
}

}  // namespace
}  // namespace vx
