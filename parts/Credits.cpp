// The closing credits: four pages of text drawn by a text canvas, rebuilt every paint.
#include "parts/Credits.h"

#include "engine/AnimPrimitive.h"
#include "engine/ChuncFormat.h"
#include "engine/Rounding.h"
#include "engine/TextCanvas.h"
#include "engine/Texture.h"
#include "parts/PartKit.h"
#include "platform/DemoError.h"
#include "platform/OpenGL.h"
#include "platform/Stream.h"

#include <string>
#include <vector>

namespace {

struct TCreditsPage {
    float Scale;
    std::vector<std::string> Lines;
};

const TCreditsPage& PageText(int32_t page) {
    static const TCreditsPage pages[4] = {
        {1.0f,
         {"", "", "", "    Code : Brindle", "         : mr Pocket", "         : Ferrule", "",
          "   samt en mandarin    "}},
        {1.0f, {"", "", "", "    Gfx  : Thimble", "         : mr Pocket", "         : Various", ""}},
        {1.0f,
         {"", "", "", "    Music by the amazing", "        Mona Vesper", "", "    Dont blame us.. ",
          " were just a bunch of coders"}},
        {2.0f, {"", "", "", "    THE END    ", "", ""}},
    };
    return pages[page - 1];
}

} // namespace

TTest1::TTest1() = default;
TTest1::~TTest1() = default;

void TTest1::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    SceneCanvas = context.SceneCanvas;

    ReflectionTexture = MakePartTexture({"fejk2.tga", 128, 128, 0, /*unit*/ 1, /*repeat*/ false, emModulate});
    TsgTextureAutoCoord* sphere = ReflectionTexture->GetAutoCoord();
    sphere->SetGenS(true);
    sphere->SetGenT(true);
    sphere->SetModeS(gmSphereMap);
    sphere->SetModeT(gmSphereMap);

    SurfaceTexture = MakePartTexture({"tomato1.tga", 128, 128, 0, /*unit*/ 0, /*repeat*/ true, emModulate});
    TsgTextureAutoCoord* linear = SurfaceTexture->GetAutoCoord();
    linear->SetGenS(true);
    linear->SetGenT(true);
    linear->SetModeS(gmObjectLinear);
    linear->SetModeT(gmObjectLinear);
    linear->PlaneS = {0.02f, 0.0f, 0.0f};
    linear->PlaneT = {0.0f, 0.02f, 0.0f};

    // The demo's model file is a plain stored primitive, which is not this loader's form: the animated
    // model is read only from a file that says it holds one, and nothing draws it either way.
    try {
        TFileStream stream("gubbe.myformat", TFileMode::OpenRead);
        const TChunkHeader header = ReadChunkHeader(stream);
        if (header.ClassCode == 4) {
            stream.SetPosition(0);
            Model = std::make_unique<TsgAnimPrimitive>();
            Model->LoadFromStream(stream, true);
        }
    } catch (const EDemoError&) {
        Model.reset(); // missing, short or damaged: the unused model is left out
    }

    TextCanvas = std::make_unique<TsgTextCanvas>();
    TextCanvas->SetCanvas(SceneCanvas ? SceneCanvas->GetCanvas() : nullptr);
    TextCanvas->FitToWindow();
}

void TTest1::Signal(float value) {
    TDemoPartClass::Signal(value);
    Page = Rounding::HalfEvenToInt32(value, 0); // beyond any page: none
}

void TTest1::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    TFlatDrawGuard guard(first ? GL_DEPTH_BUFFER_BIT : 0); // the colour of the frame stays
    if (TextCanvas) {
        std::vector<std::string>& lines = TextCanvas->Lines;
        if (Page >= 1 && Page <= 4) {
            const TCreditsPage& page = PageText(Page);
            TextCanvas->SetScale(page.Scale);
            // Rewritten line by line over the last paint's strings, which keeps their buffers: no
            // allocation while the page stays.
            lines.assign(page.Lines.begin(), page.Lines.end());
        } else {
            lines.clear();
        }
        TextCanvas->Action();
    }
}
