// The real plug-in sources drawn both ways: the shipped libraries on the fixed-function pipeline, and the
// same sources compiled with FixedGLNames.h forced in, through the layer. Each scene plays a few frames
// with signals and compares the last picture.
#include "tests/fixedgl/ComparePictures.h"

#include "platform/DynamicLibrary.h"
#include "plugins/PluginAbi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// The sources built through the layer, their entry points renamed apart.
extern "C" {
plugin_init_entry fxplug_fgl_dllinit;
plugin_signal_entry fxplug_fgl_dllsignal;
plugin_paint_entry fxplug_fgl_dllpaintframe;
plugin_init_entry vellum_fgl_dllinit;
plugin_signal_entry vellum_fgl_dllsignal;
plugin_paint_entry vellum_fgl_dllpaintframe;
plugin_paint_entry vellum_fgl_dllpaintripping;
}

namespace {

constexpr int kWidth = 400, kHeight = 300;

struct TEntries {
    plugin_init_fn Init = nullptr;
    plugin_signal_fn Signal = nullptr;
    plugin_paint_fn Paint = nullptr, PaintRipping = nullptr;
};

// One step of a scene: a signal, or a paint with its first-in-frame flag at a time (centiseconds).
struct TStep {
    char Kind; // 's' signal, 'p' paint, 'r' the ripping paint
    float Value;
    int32_t First;
};

struct TPluginScene {
    const char* Name;
    const char* Library; // "fxplug" or "vellum"
    std::vector<TStep> Steps;
    double From, Step; // paints are at From, From + Step, ...
};

// Paints n frames of one kind at 60 fps steps, the last one clearing.
std::vector<TStep> Frames(char kind, int n) {
    std::vector<TStep> steps;
    for (int i = 0; i < n; ++i)
        steps.push_back({kind, 0.0f, i + 1 == n ? PLUGIN_FIRST_IN_FRAME : PLUGIN_NOT_FIRST});
    return steps;
}

std::vector<TStep> Join(std::initializer_list<std::vector<TStep>> parts) {
    std::vector<TStep> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<TStep> Signal(float value) {
    return {{'s', value, 0}};
}

const std::vector<TPluginScene>& Scenes() {
    static const std::vector<TPluginScene> scenes = {
        {"TubesAtStart", "fxplug", Frames('p', 2), 500.0, 1.667},
        {"TubesSlidingIn", "fxplug", Join({Frames('p', 3), Signal(150.0f), Frames('p', 20)}), 1200.0, 1.667},
        {"TubesIn", "fxplug", Join({Frames('p', 3), Signal(150.0f), Frames('p', 40)}), 1200.0, 1.667},
        {"TubesBulging", "fxplug", Join({Signal(150.0f), Frames('p', 40), Signal(20.0f), Frames('p', 30)}),
         3000.0, 1.667},
        {"QuillCalm", "vellum", Frames('p', 60), 0.0, 1.667},
        {"QuillBurst", "vellum", Join({Signal(112.0f), Frames('p', 30), Signal(60.0f), Frames('p', 30)}),
         100.0, 1.667},
        {"RippingTorn", "vellum", Join({Signal(270.0f), Signal(30.0f), Frames('r', 90)}), 200.0, 1.667},
        // The second paint of a frame draws over the first: the ripping over the quills.
        {"RippingOverQuill", "vellum",
         Join({Signal(240.0f),
               Frames('r', 40),
               {{'p', 0.0f, PLUGIN_FIRST_IN_FRAME}, {'r', 0.0f, PLUGIN_NOT_FIRST}}}),
         50.0, 1.667},
    };
    return scenes;
}

// Plays a scene's steps; paints of the same frame (a first-in-frame paint followed by others) share a time.
void Play(const TPluginScene& scene, const TEntries& entries) {
    entries.Init();
    double time = scene.From;
    for (size_t i = 0; i < scene.Steps.size(); ++i) {
        const TStep& step = scene.Steps[i];
        if (step.Kind == 's') {
            entries.Signal(step.Value);
            continue;
        }
        plugin_paint_fn paint = step.Kind == 'r' ? entries.PaintRipping : entries.Paint;
        paint(step.First, 1.667f, time);
        const bool sameFrameFollows = i + 1 < scene.Steps.size() && scene.Steps[i + 1].Kind != 's' &&
                                      scene.Steps[i + 1].First == PLUGIN_NOT_FIRST &&
                                      step.First == PLUGIN_FIRST_IN_FRAME;
        if (!sameFrameFollows) time += scene.Step;
    }
}

TEntries ShippedLibrary(const std::string& name) {
    TEntries entries;
    void* library = LoadSystemLibrary(std::string(VELLUM_RUN_DIR) + "/" + LibraryFileName(name));
    if (!library) return entries;
    entries.Init = reinterpret_cast<plugin_init_fn>(GetLibrarySymbol(library, PLUGIN_INIT_NAME));
    entries.Signal = reinterpret_cast<plugin_signal_fn>(GetLibrarySymbol(library, PLUGIN_SIGNAL_NAME));
    entries.Paint = reinterpret_cast<plugin_paint_fn>(GetLibrarySymbol(library, PLUGIN_PAINT_NAME));
    entries.PaintRipping =
        reinterpret_cast<plugin_paint_fn>(GetLibrarySymbol(library, PLUGIN_PAINT_RIPPING_NAME));
    return entries;
}

TEntries ThroughLayer(const std::string& name) {
    if (name == "fxplug")
        return {fxplug_fgl_dllinit, fxplug_fgl_dllsignal, fxplug_fgl_dllpaintframe, nullptr};
    return {vellum_fgl_dllinit, vellum_fgl_dllsignal, vellum_fgl_dllpaintframe, vellum_fgl_dllpaintripping};
}

class FixedGLPlugin : public ::testing::TestWithParam<size_t> {};

TEST_P(FixedGLPlugin, MatchesFixedFunctionPipeline) {
    const TPluginScene& scene = Scenes()[GetParam()];
    const TEntries shipped = ShippedLibrary(scene.Library);
    ASSERT_TRUE(shipped.Init && shipped.Signal && shipped.Paint)
        << "cannot load " << LibraryFileName(scene.Library);
    const TPicture plain = DrawPlain([&] { Play(scene, shipped); }, kWidth, kHeight);
    const TPicture through =
        DrawThroughLayer([&] { Play(scene, ThroughLayer(scene.Library)); }, kWidth, kHeight);
    ASSERT_FALSE(plain.Rgba.empty() || through.Rgba.empty()) << "no context";
    const TPictureDifference d = Compare(plain, through);
    KeepPictures(scene.Name, plain, through);
    std::printf("fixedgl plug-in %-18s mean %.3f/255, far %.4f %%, largest %d/255\n", scene.Name,
                d.MeanAbsolute, 100.0 * d.FarFraction, d.Largest);
    RecordProperty("mean_absolute", std::to_string(d.MeanAbsolute));
    RecordProperty("far_percent", std::to_string(100.0 * d.FarFraction));
    EXPECT_TRUE(WithinTolerance(d)) << "mean " << d.MeanAbsolute << "/255, " << 100.0 * d.FarFraction
                                    << " % of pixels more than 16/255 off";
}

INSTANTIATE_TEST_SUITE_P(Scenes, FixedGLPlugin, ::testing::Range<size_t>(0, Scenes().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(Scenes()[info.param].Name);
                         });

} // namespace
