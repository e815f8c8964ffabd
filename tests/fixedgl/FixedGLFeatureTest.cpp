// Each feature scene drawn by the real fixed-function pipeline and through FixedGL: the pictures agree
// within the show's tolerance.
#include "fixedgl/FixedGL.h"
#include "tests/fixedgl/ComparePictures.h"
#include "tests/fixedgl/FeatureScenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kWidth = 400, kHeight = 300;

class FixedGLFeature : public ::testing::TestWithParam<int> {};

TEST_P(FixedGLFeature, MatchesFixedFunctionPipeline) {
    const int index = GetParam();
    const TPicture plain = DrawPlain(plain::FeatureScenes[index].Draw, kWidth, kHeight);
    const TPicture through = DrawThroughLayer(layer::FeatureScenes[index].Draw, kWidth, kHeight);
    ASSERT_FALSE(plain.Rgba.empty()) << "no compatibility context";
    ASSERT_FALSE(through.Rgba.empty()) << "no ES 3.0 context, or the layer did not start";
    const TPictureDifference d = Compare(plain, through);
    KeepPictures(plain::FeatureScenes[index].Name, plain, through);
    std::printf("fixedgl feature %-22s mean %.3f/255, far %.4f %%, largest %d/255\n",
                plain::FeatureScenes[index].Name, d.MeanAbsolute, 100.0 * d.FarFraction, d.Largest);
    RecordProperty("mean_absolute", std::to_string(d.MeanAbsolute));
    RecordProperty("far_percent", std::to_string(100.0 * d.FarFraction));
    EXPECT_TRUE(WithinTolerance(d)) << "mean " << d.MeanAbsolute << "/255, " << 100.0 * d.FarFraction
                                    << " % of pixels more than 16/255 off";
}

// Which pixels a point or a cut line covers is a matter of whole pixels, which the show's tolerance lets
// through in numbers: squares drawn for the reference's round smooth points stay under 1 % of the picture,
// and so do the fringes of lines widened before they are cut to the screen. These scenes agree pixel for
// pixel, give or take a tie on an edge.
TEST(FixedGLEdges, RoundPointsAndCutLinesCoverTheReferencesPixels) {
    for (const std::string name : {"PointsSmoothSizes", "LinesAtTheEdges"}) {
        int index = 0;
        while (index < plain::FeatureSceneCount && name != plain::FeatureScenes[index].Name)
            ++index;
        ASSERT_LT(index, plain::FeatureSceneCount) << name;
        const TPicture plain = DrawPlain(plain::FeatureScenes[index].Draw, kWidth, kHeight);
        const TPicture through = DrawThroughLayer(layer::FeatureScenes[index].Draw, kWidth, kHeight);
        ASSERT_FALSE(plain.Rgba.empty() || through.Rgba.empty()) << "no context";
        const TPictureDifference d = Compare(plain, through);
        EXPECT_LE(d.FarFraction * kWidth * kHeight, 4.0) << name << ": pixels more than 16/255 off";
    }
}

// Expanded lines go to ES as a plain or an indexed triangle list, whichever a platform draws faster: the
// corners and triangles are the same, and so must the pixels be.
TEST(FixedGLLineForms, PlainAndIndexedDrawTheSamePixels) {
    for (int index = 0; index < layer::FeatureSceneCount; ++index) {
        const std::string name = layer::FeatureScenes[index].Name;
        if (name.rfind("Lines", 0) != 0) continue;
        TPicture pictures[2];
        for (TFixedGLLineForm form : {fglLinesPlain, fglLinesIndexed}) {
            FixedGLSetLineForm(form);
            pictures[form] = DrawThroughLayer(layer::FeatureScenes[index].Draw, kWidth, kHeight);
        }
        ASSERT_FALSE(pictures[0].Rgba.empty()) << "no ES 3.0 context, or the layer did not start";
        EXPECT_TRUE(pictures[0].Rgba == pictures[1].Rgba) << name;
    }
    FixedGLSetLineForm(fglLinesIndexed);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FixedGLFeature, ::testing::Range(0, plain::FeatureSceneCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(plain::FeatureScenes[info.param].Name);
                         });

} // namespace
