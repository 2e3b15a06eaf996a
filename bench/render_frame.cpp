// Time per frame of the show at 1920 x 1080 on the offscreen context: once
// through the graph (evaluation, parameter binding, state save and restore)
// and once as a bare loop of the same GL passes with the same values, no
// graph. The third benchmark alternates the two and reports their ratio.
// All three draw the moment 44 s (scene, bloom, grade, the text's glow).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "offline/offline_frame.h"
#include "app/show_session.h"
#include "platform/gl_context.h"
#include "platform/outline_font.h"
#include "project/text_node.h"
#include "render/blur_pyramid.h"
#include "render/fullscreen.h"
#include "render/operators.h"
#include "render/program_table.h"
#include "render/programs.h"
#include "render/render_target.h"
#include "render/screen.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kTargetW = 1920, kTargetH = 810;
constexpr double kMoment = 44.0;
constexpr double kFps = 60.0;

struct TextRow {
    float x, y, size, r, g, b;
    const char* text;
};

std::vector<float> floatInputs(Node* node, int first, int last)
{
    std::vector<float> v;
    for (int i = first; i <= last; ++i)
        v.push_back(node->inputFloat(i));
    return v;
}

// The same passes as the show's graph, from plain GL objects and values
// copied once from the graph.
class BareFrame {
public:
    explicit BareFrame(NodeGraph& graph)
        : scene_(kTargetW, kTargetH, 1, false),
          text_(kTargetW, kTargetH, 1, false),
          grade_(kTargetW, kTargetH, 1, false)
    {
        sceneParams_ = floatInputs(graph.node(28), 1, 17);
        gradeParams_ = floatInputs(graph.node(14), 4, 29);
        bloomParams_ = floatInputs(graph.node(4), 3, 5);
        compositeParams_ = floatInputs(graph.node(13), 3, 5);
        for (int n : {10, 15, 16}) {
            Node* t = graph.node(n);
            rows_.push_back({t->inputFloat(0), t->inputFloat(1), t->inputFloat(2), t->inputFloat(3),
                             t->inputFloat(4), t->inputFloat(5), static_cast<TextNode*>(t)->text});
        }
        for (auto* t : {&sceneA_, &sceneB_, &textA_, &textB_}) {
            *t = std::make_unique<RenderTarget>(kTargetW, kTargetH, 1, false);
            glBindTexture(GL_TEXTURE_2D, (*t)->colorTexture(0));
            gl.glGenerateMipmap(GL_TEXTURE_2D);
        }
    }

    void draw(int frameIndex)
    {
        clear(0, 0.0f, 0.0f, 0.0f);
        clear(scene_.framebufferName(), 0.0f, 0.0f, 1.0f);
        clear(text_.framebufferName(), 0.0f, 0.0f, 0.0f);
        for (const TextRow& row : rows_)
            drawText(row);

        gl.glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebufferName());
        glViewport(0, 0, kTargetW, kTargetH);
        gl.glUseProgram(programObject(33));
        sendGroups(33, sceneParams_);
        drawFullscreenTriangle();
        gl.glUseProgram(0);

        const GLuint sceneGlow = pyramid(scene_.colorTexture(0), *sceneA_, *sceneB_);

        const GLuint copy = sceneCopy_.copyFrom(scene_.colorTexture(0));
        gl.glBindFramebuffer(GL_FRAMEBUFFER, scene_.framebufferName());
        glViewport(0, 0, kTargetW, kTargetH);
        composite(copy, sceneGlow, bloomParams_);

        grade_.begin();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glUseProgram(programObject(28));
        bindTexture(0, scene_.colorTexture(0));
        sendGroups(28, gradeParams_);
        gl.glUniform1i(kFrameIndexLocation, frameIndex);
        drawFullscreenTriangle();
        bindTexture(0, 0);
        gl.glUseProgram(0);
        grade_.end();

        const GLuint textGlow = pyramid(text_.colorTexture(0), *textA_, *textB_);

        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const Viewport v = letterboxViewport(screen);
        glViewport(v.x, v.y, v.width, v.height);
        composite(grade_.colorTexture(0), textGlow, compositeParams_);
    }

private:
    static void clear(GLuint framebuffer, float r, float g, float b)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kTargetW, kTargetH);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void drawText(const TextRow& row)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, text_.framebufferName());
        glViewport(0, 0, kTargetW, kTargetH);
        glPushMatrix();
        glTranslatef(row.x, row.y, 0.0f);
        glScalef(row.size / (static_cast<float>(kTargetW) / kTargetH), row.size, 1.0f);
        glColor4f(row.r, row.g, row.b, 1.0f);
        DrawOutlineText(row.text, false);
        glPopMatrix();
    }

    static void bindTexture(int unit, GLuint texture)
    {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }

    static void sendGroups(int program, const std::vector<float>& values)
    {
        size_t next = 0;
        for (const UniformGroup& g : shaderProgramTable.programGroups(program)) {
            if (next + static_cast<size_t>(g.components) > values.size())
                break;
            const float* v = &values[next];
            next += static_cast<size_t>(g.components);
            switch (g.components) {
            case 1: gl.glUniform1fv(g.location, 1, v); break;
            case 2: gl.glUniform2fv(g.location, 1, v); break;
            case 3: gl.glUniform3fv(g.location, 1, v); break;
            default: gl.glUniform4fv(g.location, 1, v); break;
            }
        }
    }

    static void composite(GLuint raw, GLuint glow, const std::vector<float>& params)
    {
        gl.glUseProgram(programObject(18));
        bindTexture(0, raw);
        bindTexture(1, glow);
        sendGroups(18, params);
        drawFullscreenTriangle();
        bindTexture(0, 0);
        bindTexture(1, 0);
        gl.glUseProgram(0);
    }

    static GLuint pyramid(GLuint source, RenderTarget& a, RenderTarget& b)
    {
        gl.glUseProgram(programObject(17));
        const GLuint result = drawBlurPyramid(a, b, source, kTargetW, kTargetH).colorTexture(0);
        bindTexture(0, 0);
        gl.glUseProgram(0);
        return result;
    }

    RenderTarget scene_, text_, grade_;
    std::unique_ptr<RenderTarget> sceneA_, sceneB_, textA_, textB_;
    TextureCopy sceneCopy_;
    std::vector<float> sceneParams_, gradeParams_, bloomParams_, compositeParams_;
    std::vector<TextRow> rows_;
};

struct Show {
    std::unique_ptr<OffscreenGl> context;
    std::unique_ptr<ShowSession> session;
    std::unique_ptr<BareFrame> bare;
    FixedClock clock;
    int64_t frame = 0;
};

Show* show()
{
    static Show* s = [] {
        auto* s = new Show;
        std::string error;
        s->context = openOffscreenGl(kWidth, kHeight, &error);
        if (!s->context) {
            std::fprintf(stderr, "GL: %s\n", error.c_str());
            std::exit(1);
        }
        s->session = ShowSession::start(kWidth, kHeight, {}, &error);
        if (!s->session) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        primeOfflineClock(s->session->graph(), s->clock, kMoment, kFps);
        renderOfflineFrame(s->session->graph(), s->clock, kMoment, kFps, s->frame++);
        s->bare = std::make_unique<BareFrame>(s->session->graph());
        glFinish();
        return s;
    }();
    return s;
}

// Graph frames stay at the same moment so that both loops draw the same
// picture; the frame counter still advances (grain and dither).
double graphFrameSeconds(Show& s)
{
    const auto t0 = std::chrono::steady_clock::now();
    NodeGraph& graph = s.session->graph();
    s.clock.set(offlineClockFrames(kMoment, kFps, 0));
    graph.frameCounter = static_cast<int32_t>(s.frame++);
    graph.evaluateFrame();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double bareFrameSeconds(Show& s)
{
    const auto t0 = std::chrono::steady_clock::now();
    s.bare->draw(static_cast<int>(s.frame++));
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_ShowFrameThroughGraph(benchmark::State& state)
{
    Show& s = *show();
    for (auto _ : state)
        state.SetIterationTime(graphFrameSeconds(s));
}

void BM_ShowFrameBareLoop(benchmark::State& state)
{
    Show& s = *show();
    for (auto _ : state)
        state.SetIterationTime(bareFrameSeconds(s));
}

// Alternates the two so that both see the same load on a shared machine.
void BM_GraphOverBareRatio(benchmark::State& state)
{
    Show& s = *show();
    double graph = 0, bare = 0;
    for (auto _ : state) {
        const double g = graphFrameSeconds(s);
        const double b = bareFrameSeconds(s);
        graph += g;
        bare += b;
        state.SetIterationTime(g + b);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["graph_ms"] = 1000.0 * graph / n;
    state.counters["bare_ms"] = 1000.0 * bare / n;
    state.counters["ratio"] = graph / bare;
}

}  // namespace

BENCHMARK(BM_ShowFrameThroughGraph)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_ShowFrameBareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
BENCHMARK(BM_GraphOverBareRatio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(10.0);

BENCHMARK_MAIN();
