// The page's URL parameters: what each accepts and the one line a bad one
// puts on the status line.
#include "web/page_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Runs parsePageOptions on a map instead of a real URL. A missing key comes back as nullopt and a
// key without a value as an empty string, and the two must stay apart: {"profile", ""} switches
// profiling on, while leaving the key out keeps it off.
PageOptions parse(const std::map<std::string, std::string>& query)
{
    // The lookup holds query by reference, so it is good only for the duration of this call.
    return parsePageOptions([&query](const char* name) -> std::optional<std::string> {
        auto it = query.find(name);
        if (it == query.end())
            return std::nullopt;
        return it->second;
    });
}

TEST(PageOptions, TableOfQueries)
{
    // Rows are filled by position, and the defaults are what an empty query must give, so a row
    // stops at the last field it changes. The scale row has to spell out 0, false, 0, 0 before its
    // 0.5. A new field belongs at the end, or the existing rows shift.
    struct Case {
        std::map<std::string, std::string> query;
        std::string error;  // a part of the expected message, "" for none
        int bench = 0;
        bool profile = false;
        int width = 0, height = 0;
        double scale = 1.0;
        // A negative number can stand for none because t=-1 is itself refused below.
        double frameAt = -1;  // -1 for none
        bool edit = false;
    };
    // Refused values sit beside accepted ones: bench takes 8 but not 0, 2.5 or 1001. Pairs are
    // covered too, since profile needs bench, and edit excludes both t and bench.
    const Case cases[] = {
        {{}, ""},
        {{{"t", "4.5"}}, "", 0, false, 0, 0, 1.0, 4.5},
        {{{"t", "-1"}}, "t must be"},
        {{{"t", "soon"}}, "t must be"},
        {{{"size", "960x405"}}, "", 0, false, 960, 405},
        {{{"size", "0x405"}}, "size must be WxH"},
        {{{"size", "960*405"}}, "size must be WxH"},
        {{{"bench", "8"}}, "", 8},
        {{{"bench", "0"}}, "bench must be"},
        {{{"bench", "2.5"}}, "bench must be"},
        {{{"bench", "1001"}}, "bench must be"},
        {{{"bench", "6"}, {"profile", ""}}, "", 6, true},
        {{{"bench", "6"}, {"profile", "1"}}, "", 6, true},
        {{{"bench", "6"}, {"profile", "yes"}}, "profile takes no value"},
        {{{"profile", ""}}, "profile goes with bench"},
        {{{"scale", "0.5"}}, "", 0, false, 0, 0, 0.5},
        {{{"scale", "0"}}, "scale must be"},
        {{{"scale", "5"}}, "scale must be"},
        {{{"edit", ""}}, "", 0, false, 0, 0, 1.0, -1, true},
        {{{"edit", "1"}, {"scale", "0.5"}}, "", 0, false, 0, 0, 0.5, -1, true},
        {{{"edit", "yes"}}, "edit takes no value"},
        {{{"edit", ""}, {"t", "4.5"}}, "edit goes with the live show"},
        {{{"edit", ""}, {"bench", "8"}}, "edit goes with the live show"},
    };
    for (const Case& c : cases) {
        std::string name;
        // Labels a failure with its query in the map's key order, such as "bench=6&profile=&".
        for (const auto& [k, v] : c.query)
            name += k + "=" + v + "&";
        SCOPED_TRACE(name);
        const PageOptions o = parse(c.query);
        // A row expecting an error checks the message alone; the other options are compared only
        // when parsing succeeds.
        if (c.error.empty()) {
            EXPECT_EQ("", o.error);
            EXPECT_EQ(c.bench, o.benchmarkFrames);
            EXPECT_EQ(c.profile, o.profile);
            EXPECT_EQ(c.width, o.width);
            EXPECT_EQ(c.height, o.height);
            EXPECT_DOUBLE_EQ(c.scale, o.scale);
            EXPECT_EQ(c.edit, o.edit);
            EXPECT_EQ(c.frameAt >= 0, o.frameAt.has_value());
            // EXPECT_EQ above does not stop the test, so an empty frameAt has to be ruled out
            // again before it is dereferenced.
            if (c.frameAt >= 0 && o.frameAt) {
                EXPECT_DOUBLE_EQ(c.frameAt, *o.frameAt);
            }
        } else {
            // Matches a part of the message, so the rest of its wording can change without
            // touching the table.
            EXPECT_NE(std::string::npos, o.error.find(c.error)) << "got '" << o.error << "'";
        }
    }
}

// ?sync= takes an editor's WebSocket and nothing else: the page connects
// only where a sync editor listens.
TEST(PageOptions, SyncTakesAnEditorsWebSocket)
{
    struct Case {
        std::string given;
        std::string url;  // as the page connects, "" when refused
    };
    // An empty value stands for the local default address. Ports run from 1 to 65535 and must be
    // written out, an IPv6 host needs its brackets, the scheme is lower case, and nothing may
    // follow the port, not even a slash.
    const Case cases[] = {
        {"", "ws://127.0.0.1:1339"},
        {"ws://127.0.0.1:1339", "ws://127.0.0.1:1339"},
        {"wss://editor.example:443", "wss://editor.example:443"},
        {"ws://localhost:1", "ws://localhost:1"},
        {"ws://[::1]:65535", "ws://[::1]:65535"},
        {"ws://a:80", "ws://a:80"},
        {"ws://127.0.0.1:0", ""},
        {"ws://127.0.0.1:65536", ""},
        {"ws://127.0.0.1", ""},
        {"ws://127.0.0.1:", ""},
        {"ws://:1339", ""},
        {"ws://127.0.0.1:1339/", ""},
        {"ws://127.0.0.1:1339/path", ""},
        {"ws://127.0.0.1:1339?x=1", ""},
        {"ws://user@127.0.0.1:1339", ""},
        {"ws://-bad:1339", ""},
        {"ws://::1:1339", ""},
        {"ws://[::1:1339", ""},
        {"ws://a b:1339", ""},
        {"http://127.0.0.1:1339", ""},
        {"WS://127.0.0.1:1339", ""},
        {"127.0.0.1:1339", ""},
        {"javascript:alert(1)", ""},
        {"ws://127.0.0.1:+1339", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const PageOptions o = parse({{"sync", c.given}});
        if (c.url.empty()) {
            EXPECT_FALSE(o.sync);
            EXPECT_NE(std::string::npos, o.error.find("sync must be ws://HOST:PORT or wss://HOST:PORT")) << o.error;
            EXPECT_NE(std::string::npos, o.error.find("'" + c.given + "'")) << o.error;
        } else {
            EXPECT_EQ("", o.error);
            // ASSERT rather than EXPECT, since the next line dereferences o.sync; a failure here
            // also skips the remaining rows.
            ASSERT_TRUE(o.sync);
            EXPECT_EQ(c.url, o.sync->text());
        }
    }
    // The frame hook and the benchmark follow no editor.
    EXPECT_NE(std::string::npos, parse({{"sync", ""}, {"t", "1"}}).error.find("live show"));
    EXPECT_NE(std::string::npos, parse({{"sync", ""}, {"bench", "2"}}).error.find("live show"));
}

TEST(PageOptions, LoopbackHosts)
{
    // Letter case does not matter for the name, and addresses in 127.x.x.x count beyond 127.0.0.1.
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "[::1]"})
        EXPECT_TRUE(isLoopbackHost(host)) << host;
    // Names that merely begin like a loopback host are refused, so matching the prefix "127." or
    // "localhost" would not be enough.
    for (const char* host : {"editor.example", "128.0.0.1", "127.0.0.1.example", "localhost.example", "[::2]",
                             "10.0.0.1"})
        EXPECT_FALSE(isLoopbackHost(host)) << host;
}

// ?project= names a file beside the page: no folder, no way out of it.
TEST(PageOptions, ProjectIsAFileBesideThePage)
{
    for (const char* name : {"synced.blob", "my-show_2.blob", "a", "show"}) {
        const PageOptions o = parse({{"project", name}});
        EXPECT_EQ("", o.error) << name;
        EXPECT_EQ(name, o.project);
    }
    // The 256-character name is one past the limit; the 255-character one at the end of the test
    // is the longest accepted.
    for (const std::string& name :
         {std::string(""), std::string("../x.blob"), std::string("dir/x.blob"), std::string(".hidden"),
          std::string("x.blob?y"), std::string("https://elsewhere/x.blob"), std::string("a b"),
          std::string("x\\y"), std::string(256, 'a')}) {
        const PageOptions o = parse({{"project", name}});
        EXPECT_NE(std::string::npos, o.error.find("project must name a file beside the page")) << name;
        // A refused name must not be left in project, where a caller could still pick it up.
        EXPECT_EQ("", o.project) << name;
    }
    EXPECT_EQ("", parse({{"project", std::string(255, 'a')}}).error);
}

}  // namespace
