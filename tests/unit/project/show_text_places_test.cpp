// Where each value of a show's text stands: the bytes found for a path are
// that value's text exactly, whatever comments, escapes and spacing are
// around it, for small cases and for every value of the invitation's file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/embedded_project.h"
#include "project/show_text.h"

namespace {

std::string at(std::string_view text, const ShowTextPlaces& places, const std::string& path)
{
    auto it = places.find(path);
    if (it == places.end())
        return "<none>";
    return std::string(text.substr(it->second.begin, it->second.end - it->second.begin));
}

TEST(ShowTextPlaces, EachValueIsFoundAsItsOwnText)
{
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, const char*>> values;  // path, its text
    };
    const std::vector<Case> cases = {
        {R"({"a": 1, "b": -2.5e3, "c": true, "d": null, "e": false})",
         {{"/a", "1"}, {"/b", "-2.5e3"}, {"/c", "true"}, {"/d", "null"}, {"/e", "false"}}},
        // Numbers right before a comment, a bracket or the end of a line.
        {"{\"a\": 12// twelve\n, \"b\": [3/* three */,4], \"c\": -0.0\n}",
         {{"/a", "12"}, {"/b/0", "3"}, {"/b/1", "4"}, {"/b", "[3/* three */,4]"}, {"/c", "-0.0"}}},
        // Escaped quotes and backslashes, UTF-8, and a string after a comment
        // that ends in a backslash.
        {"{\"a\": \"x\\\"y\\\\\", \"b\": \"\\\\\", \"c\": /* \\*/\"\xc3\xa9\", \"d\": \"\"}",
         {{"/a", "\"x\\\"y\\\\\""}, {"/b", "\"\\\\\""}, {"/c", "\"\xc3\xa9\""}, {"/d", "\"\""}}},
        // Lists in lists, empty ones, objects in lists; the file's object.
        {" { \"l\" : [ [ ], [1, [2]], {\"k\": {}} ] } ",
         {{"/l/0", "[ ]"}, {"/l/1/1/0", "2"}, {"/l/2/k", "{}"}, {"/l/2", "{\"k\": {}}"},
          {"", "{ \"l\" : [ [ ], [1, [2]], {\"k\": {}} ] }"}}},
        // A byte-order mark before it all.
        {"\xef\xbb\xbf{\"v\": 7}", {{"/v", "7"}, {"", "{\"v\": 7}"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ShowTextPlaces places;
        ASSERT_TRUE(findShowTextPlaces(c.text, places));
        for (const auto& [path, value] : c.values)
            EXPECT_EQ(at(c.text, places, path), value) << path;
    }
}

TEST(ShowTextPlaces, TextThatIsNoJsonHasNone)
{
    for (const char* text : {"", "{\"a\": }", "{\"a\": 1", "{\"a\": 1} x", "[1, 2,]"}) {
        ShowTextPlaces places;
        places[""] = {0, 1};
        EXPECT_FALSE(findShowTextPlaces(text, places)) << text;
        EXPECT_EQ(places.size(), 1u) << "left as it was";
    }
}

using Json = nlohmann::json;

size_t countValues(const Json& v)
{
    size_t n = 1;
    if (v.is_structured())
        for (const Json& item : v)
            n += countValues(item);
    return n;
}

TEST(ShowTextPlaces, EveryValueOfTheInvitationsFileStandsWhereItIsFound)
{
    const std::string_view text = embeddedProjectSource();
    ShowTextPlaces places;
    ASSERT_TRUE(findShowTextPlaces(text, places));
    const Json root = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    EXPECT_EQ(places.size(), countValues(root));
    for (const auto& [path, span] : places) {
        const std::string own(text.substr(span.begin, span.end - span.begin));
        const Json value = Json::parse(own, nullptr, false, true);
        ASSERT_FALSE(value.is_discarded()) << path << ": " << own;
        EXPECT_EQ(value, root.at(Json::json_pointer(path))) << path << ": " << own;
    }
}

}  // namespace
