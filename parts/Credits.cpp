// The closing credits: four pages of text drawn by a text canvas, rebuilt every paint.
#include "parts/Credits.h"

#include "engine/AnimPrimitive.h"
#include "engine/ChuncFormat.h"
#include "engine/GLBinding.h"
#include "engine/TextCanvas.h"
#include "engine/Texture.h"
#include "platform/DemoError.h"
#include "platform/Stream.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr GLbitfield AllAttributeGroups = 0xFFFFF;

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

// A texture node kept in force after Action until its user restores it, as the picture layers keep theirs.
std::unique_ptr<TsgTexture> MakeTexture(const char* fileName, uint8_t unit, bool repeat) {
    auto texture = std::make_unique<TsgTexture>();
    texture->SetTextureUnit(unit);
    TsgTexmap* texmap = texture->GetTexmap();
    if (!texmap->LoadFromFile(fileName, 128, 128))
        std::fprintf(stderr, "parts: cannot load picture %s\n", fileName);
    texmap->SetLinearFilter(true);
    texmap->SetWrapRepeat(repeat);
    texmap->Prepare();
    texture->GetEnvironment()->SetMode(2); // GL_MODULATE
    texture->SetAutoRestore(false);
    texmap->SetAutoRestore(false);
    texture->GetAutoCoord()->SetAutoRestore(false);
    texture->GetEnvironment()->SetAutoRestore(false);
    return texture;
}

} // namespace

TTest1::TTest1() = default;
TTest1::~TTest1() = default;

void TTest1::Init(TDemoContext& context) {
    TDemoPartClass::Init(context);
    SceneCanvas = context.SceneCanvas;

    ReflectionTexture = MakeTexture("fejk2.tga", 1, false);
    TsgTextureAutoCoord* sphere = ReflectionTexture->GetAutoCoord();
    sphere->SetGenS(true);
    sphere->SetGenT(true);
    sphere->SetModeS(2);
    sphere->SetModeT(2);

    SurfaceTexture = MakeTexture("tomato1.tga", 0, true);
    TsgTextureAutoCoord* linear = SurfaceTexture->GetAutoCoord();
    linear->SetGenS(true);
    linear->SetGenT(true);
    linear->SetModeS(0);
    linear->SetModeT(0);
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
    const double rounded = std::nearbyint(double(value)); // the default rounding mode: halves to even
    const bool fits =
        rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max();
    Page = fits ? static_cast<int32_t>(rounded) : 0;
}

void TTest1::PaintFrame(bool first, float frameDelta, double time) {
    TDemoPartClass::PaintFrame(first, frameDelta, time);
    glPushAttrib(AllAttributeGroups);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    if (first) glClear(GL_DEPTH_BUFFER_BIT); // the colour of the frame stays
    glDepthMask(GL_FALSE);
    if (TextCanvas) {
        if (Page >= 1 && Page <= 4) {
            const TCreditsPage& page = PageText(Page);
            TextCanvas->SetScale(page.Scale);
            // Copied only when they differ, so a frame allocates nothing.
            if (TextCanvas->Lines != page.Lines) TextCanvas->Lines = page.Lines;
        } else {
            TextCanvas->Lines.clear();
        }
        TextCanvas->Action();
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glPopAttrib();
}
