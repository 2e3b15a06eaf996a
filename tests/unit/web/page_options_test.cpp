// The page's URL parameters: what each accepts and the one line a bad one
// puts on the status line.
#include "web/page_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

PageOptions parse(const std::map<std::string, std::string>& query)
{
    return parsePageOptions([&query](const char* name) -> std::optional<std::string> {
        auto it = query.find(name);
        if (it == query.end())
            return std::nullopt;
        return it->second;
    });
}

TEST(PageOptions, TableOfQueries)
{
    struct Case {
        std::map<std::string, std::string> query;
        std::string error;  // a part of the expected message, "" for none
        int bench = 0;
        bool profile = false;
        int width = 0, height = 0;
        double scale = 1.0;
        double frameAt = -1;  // -1 for none
    };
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
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& [k, v] : c.query)
            name += k + "=" + v + "&";
        SCOPED_TRACE(name);
        const PageOptions o = parse(c.query);
        if (c.error.empty()) {
            EXPECT_EQ("", o.error);
            EXPECT_EQ(c.bench, o.benchmarkFrames);
            EXPECT_EQ(c.profile, o.profile);
            EXPECT_EQ(c.width, o.width);
            EXPECT_EQ(c.height, o.height);
            EXPECT_DOUBLE_EQ(c.scale, o.scale);
            EXPECT_EQ(c.frameAt >= 0, o.frameAt.has_value());
            if (c.frameAt >= 0 && o.frameAt) {
                EXPECT_DOUBLE_EQ(c.frameAt, *o.frameAt);
            }
        } else {
            EXPECT_NE(std::string::npos, o.error.find(c.error)) << "got '" << o.error << "'";
        }
    }
}

}  // namespace
