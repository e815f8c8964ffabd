// One of FixedGL's feature scenes (scenes.html?scene=NAME) drawn through the layer on a WebGL 2 canvas of
// the native tests' size; the page is then marked done for the screenshot.
#include "fixedgl/FixedGL.h"
#include "platform/web/WebPage.h"
#include "tests/fixedgl/FeatureScenes.h"

#include <string>

namespace {

constexpr int kWidth = 400, kHeight = 300;

std::string DrawScene() {
    std::string name;
    if (!GetPageQuery("scene", name)) return "no scene given (?scene=NAME)";
    const TFeatureScene* scene = nullptr;
    for (int i = 0; i < layer::FeatureSceneCount; ++i)
        if (name == layer::FeatureScenes[i].Name) scene = &layer::FeatureScenes[i];
    if (!scene) return "no scene named " + name;
    if (!StartWebGL2Canvas("#canvas", kWidth, kHeight)) return "no WebGL 2 context";
    if (!FixedGLInit(GetWebGLProcAddress, kWidth, kHeight)) return "FixedGL did not start";
    scene->Draw();
    fgl_glFinish();
    const GLenum error = fgl_glGetError();
    return error == GL_NO_ERROR ? std::string() : "GL error " + std::to_string(error) + " in " + name;
}

} // namespace

int main() {
    MarkPageDone(DrawScene());
    return 0;
}
