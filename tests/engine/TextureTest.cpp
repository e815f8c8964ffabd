// Tests of the texture binding, environment and coordinate-generation nodes, read back from OpenGL.
#include "engine/Texture.h"
#include "engine/GLError.h"
#include "platform/MessageBox.h"
#include "tests/support/GLTestContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests put OpenGL into a known state, run a node's Action and read the state back, so they
// check effects on the context and not the node's own fields. The fixture supplies the context and
// gathers reported messages, and any message fails the test at tear-down. Probe and logging nodes
// stand in the tree to record what a child sees and in which order the parts act. The unit helpers
// share the active texture unit with the nodes under test, so the order of calls around them
// matters.
class TextureTest : public testing::Test {
protected:
    void SetUp() override {
        // Installing a reporter returns the one it replaces, which is kept for TearDown. The
        // lambda holds this, so it must not stay installed after the fixture is gone.
        PreviousReporter = SetMessageReporter([this](const std::string& caption, const std::string& text) {
            Errors.push_back(caption + ": " + text);
        });
    }
    void TearDown() override {
        // A non-fatal check, so the previous reporter is put back even when messages were
        // collected.
        EXPECT_THAT(Errors, testing::IsEmpty());
        SetMessageReporter(PreviousReporter);
    }

    // As a member, the context exists before SetUp runs and is destroyed after TearDown, so the
    // test bodies can call GL directly.
    TGLTestContext Context;
    TMessageReporter PreviousReporter;
    std::vector<std::string> Errors;
};

// Bit i set when 2D texturing is on for unit i (units 0 to 3); the active unit is kept.
unsigned EnabledUnits() {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    unsigned mask = 0;
    for (unsigned i = 0; i < 4; ++i) {
        // glIsEnabled answers for the active unit, so each unit has to be selected before it is
        // asked. Units 1 and 2 on give 0b0110.
        glActiveTexture(GL_TEXTURE0 + i);
        if (glIsEnabled(GL_TEXTURE_2D)) mask |= 1u << i;
    }
    // Putting the unit back lets callers read ActiveUnit straight after this helper, as
    // TProbe::Action does.
    glActiveTexture(static_cast<GLenum>(active));
    return mask;
}

// Writes the units 0 to 3 from the mask: 0b0101 turns 0 and 2 on and 1 and 3 off. It ends with
// unit 3 active, so a caller that needs another unit must select it afterwards.
void SetEnabledUnits(unsigned mask) {
    for (unsigned i = 0; i < 4; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        if (mask & (1u << i))
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
    }
}

unsigned ActiveUnit() {
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // GL reports the active unit as an enum counted from GL_TEXTURE0, so the difference is the
    // plain unit number.
    return static_cast<unsigned>(active - GL_TEXTURE0);
}

// A child that records what it sees when it acts, and the order in which the nodes act.
struct TProbe : TsgTree {
    // The log is held by reference and must outlive the probe; the tests declare it before the
    // texture for that reason.
    TProbe(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
    bool Action() override {
        Log.push_back(Name);
        Seen = EnabledUnits();
        SeenActive = ActiveUnit();
        return TsgTree::Action();
    }
    std::vector<std::string>& Log;
    std::string Name;
    // Every case expects a non-zero mask, so a probe that was not run would fail with its initial
    // 0.
    unsigned Seen = 0, SeenActive = 0;
};

// Notes its turn in the shared log and then runs the real node, so the recorded order is that of a
// working texture. The coordinate and picture variants below work the same way.
struct TLoggedEnvironment : TsgTextureEnvironment {
    explicit TLoggedEnvironment(std::vector<std::string>& log) : Log(log) {}
    bool Action() override {
        Log.push_back("environment");
        return TsgTextureEnvironment::Action();
    }
    std::vector<std::string>& Log;
};
struct TLoggedAutoCoord : TsgTextureAutoCoord {
    explicit TLoggedAutoCoord(std::vector<std::string>& log) : Log(log) {}
    bool Action() override {
        Log.push_back("coordinates");
        return TsgTextureAutoCoord::Action();
    }
    std::vector<std::string>& Log;
};
struct TLoggedTexmap : TsgTexmap {
    explicit TLoggedTexmap(std::vector<std::string>& log) : Log(log) {}
    bool Action() override {
        Log.push_back("picture");
        return TsgTexmap::Action();
    }
    std::vector<std::string>& Log;
};

} // namespace

//----------------------------------------------------------------------------------------------------------
// Texture units

TEST_F(TextureTest, SelectsItsUnitAndSwitchesTexturingOnAndOff) {
    ASSERT_TRUE(GLCaps.Multitexture);
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    // The helpers walk units 0 to 3 and the deferred case selects GL_TEXTURE3, so fewer than four
    // units would raise GL errors.
    ASSERT_GE(units, 4);
    struct Case {
        const char* what;
        uint8_t unit;
        bool disableAll, autoRestore;
        unsigned enabledBefore, activeBefore;
        unsigned seenByChild, activeForChild;     // while the children run
        unsigned enabledAfter, activeAfter;       // after Action
        unsigned enabledRestored, activeRestored; // after a deferred Restore, called with unit 3 active
    };
    // Restoring means switching the node's own unit off, not bringing back the earlier mask. With
    // unit 1 and all units off first, 0b1101 becomes 0b0010 for the child and 0b0000 after
    // Restore, so units 0, 2 and 3 stay off. With unit 0 and the others kept, 0b1010 becomes
    // 0b1011 and then 0b1010 again. Unit 4 leaves the active unit alone: texturing goes on for
    // unit 2, and after Restore unit 2 is still on and unit 3 still active.
    const Case cases[] = {
        {"unit 0, restore in Action", 0, false, true, 0b0000, 2, 0b0001, 0, 0b0000, 0, 0b0000, 0},
        {"unit 1, restore in Action", 1, false, true, 0b0100, 0, 0b0110, 1, 0b0100, 1, 0b0100, 1},
        {"unit 1, deferred restore", 1, false, false, 0b0000, 0, 0b0010, 1, 0b0010, 1, 0b0000, 1},
        {"unit 0, others kept", 0, false, false, 0b1010, 3, 0b1011, 0, 0b1011, 0, 0b1010, 0},
        {"unit 1, all units off first", 1, true, false, 0b1101, 0, 0b0010, 1, 0b0010, 1, 0b0000, 1},
        {"unit 2, all off, restore in Action", 2, true, true, 0b1111, 0, 0b0100, 2, 0b0000, 2, 0b0000, 2},
        {"unit 4 selects no unit", 4, false, false, 0b0000, 2, 0b0100, 2, 0b0100, 2, 0b0100, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEnabledUnits(c.enabledBefore);
        // This has to follow SetEnabledUnits, which leaves unit 3 active.
        glActiveTexture(GL_TEXTURE0 + c.activeBefore);

        std::vector<std::string> log;
        TsgTexture texture;
        texture.SetTextureUnit(c.unit);
        texture.DisableAllUnits = c.disableAll;
        texture.SetAutoRestore(c.autoRestore);
        auto* probe = new TProbe(log, "child");
        texture.Add(probe);

        EXPECT_TRUE(texture.Action());
        EXPECT_EQ(probe->Seen, c.seenByChild);
        EXPECT_EQ(probe->SeenActive, c.activeForChild);
        EXPECT_EQ(EnabledUnits(), c.enabledAfter);
        EXPECT_EQ(ActiveUnit(), c.activeAfter);
        if (!c.autoRestore) {
            // None of the deferred cases uses unit 3, so ending on unit 0 or 1 proves that Restore
            // selects the node's unit itself.
            glActiveTexture(GL_TEXTURE3);
            EXPECT_TRUE(texture.Restore());
        }
        EXPECT_EQ(EnabledUnits(), c.enabledRestored);
        EXPECT_EQ(ActiveUnit(), c.activeRestored);
    }
    SetEnabledUnits(0);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(TextureTest, AppliesEnvironmentCoordinatesPictureThenChildren) {
    std::vector<std::string> log;
    // The parts are attached in the reverse of the expected order, picture first and environment
    // last, so the log shows the order set by Action and not the order of attachment.
    TsgTexture texture(5);
    auto texmap = std::make_unique<TLoggedTexmap>(log);
    texmap->SetImage({1, 1, 24, {1, 2, 3}}, 0, 0);
    texmap->Prepare();
    texture.SetTexmap(std::move(texmap));
    texture.SetAutoCoord(std::make_unique<TLoggedAutoCoord>(log));
    texture.SetEnvironment(std::make_unique<TLoggedEnvironment>(log));
    texture.Add(new TProbe(log, "child"));
    EXPECT_TRUE(texture.Action());
    EXPECT_THAT(log, testing::ElementsAre("environment", "coordinates", "picture", "child"));

    TsgTexture tagged(5);
    EXPECT_EQ(tagged.GetTexmap()->GetTag(), 5); // a created texmap carries the texture's tag
    // Asking twice must give the same pointer: the texmap is created once and then kept.
    EXPECT_EQ(tagged.GetTexmap(), tagged.GetTexmap());
    glBindTexture(GL_TEXTURE_2D, 0);
}

//----------------------------------------------------------------------------------------------------------
// Environment

TEST_F(TextureTest, EnvironmentSetsTheModeOfItsCode) {
    struct Case {
        uint8_t code;
        GLint mode; // read back; the previous mode GL_ADD stays for codes that set none
    };
    const Case cases[] = {{emReplace, GL_REPLACE},
                          {emDecal, GL_DECAL},
                          {emModulate, GL_MODULATE},
                          {emBlend, GL_BLEND},
                          {emAdd, GL_ADD},
                          {7, GL_ADD},
                          {255, GL_ADD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // GL_ADD is set before each case as a marker. Codes 7 and 255 select no mode, so the
        // marker must still be there after Action.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
        TsgTextureEnvironment environment;
        if (c.code != emDecal) environment.SetMode(c.code); // a fresh node selects decal
        EXPECT_TRUE(environment.Action());
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, c.mode);
    }
}

TEST_F(TextureTest, CombineModesSetEveryCombinerValue) {
    struct Case {
        uint8_t code;
        GLint mode;
        int32_t slots;
        bool available;
    };
    const Case cases[] = {{emCombine, GL_COMBINE_EXT, 3, GLCaps.EXT_texture_env_combine},
                          {emCombine4, GL_COMBINE4_NV, 4, GLCaps.NV_texture_env_combine4}};
    // Reads one integer of the active unit's texture environment.
    const auto env = [](GLenum name) {
        GLint value = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
        return value;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.code));
        // Without the extension the driver does not know these enums, so the case is skipped and
        // not failed.
        if (!k.available) continue;
        TsgTextureEnvironment environment;
        // A new node offers four slots where the NV extension exists and three otherwise.
        EXPECT_EQ(environment.GetCombinerCount(), GLCaps.NV_texture_env_combine4 ? 4 : 3);
        environment.SetCombinerCount(k.slots);
        environment.SetMode(k.code);
        // A reference to the node's own arrays, so the writes below change what the next Action
        // sends.
        TsgTexCombiners& c = environment.Combiners;
        const std::vector<int32_t> sources = {GL_TEXTURE, GL_PRIMARY_COLOR_EXT, GL_CONSTANT_EXT,
                                              GL_PREVIOUS_EXT};
        // The third operand is GL_SRC_ALPHA in both operand lists, the one value
        // EXT_texture_env_combine accepts in that slot.
        const std::vector<int32_t> operands = {GL_ONE_MINUS_SRC_COLOR, GL_SRC_COLOR, GL_SRC_ALPHA,
                                               GL_ONE_MINUS_SRC_COLOR};
        const std::vector<int32_t> alphaOperands = {GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                                    GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        const size_t n = size_t(k.slots);
        c.RGBSources.assign(sources.begin(), sources.begin() + n);
        c.RGBOperands.assign(operands.begin(), operands.begin() + n);
        // Alpha takes the sources from the back, so with three slots it gets previous, constant
        // and primary colour while RGB gets texture, primary colour and constant. Mixing up the
        // two groups would show in the read-back, as it would for the scales 2 and 4.
        c.AlphaSources.assign(sources.rbegin(), sources.rbegin() + n);
        c.AlphaOperands.assign(alphaOperands.begin(), alphaOperands.begin() + n);
        c.RGBScale = 2;
        c.AlphaScale = 4;
        c.CombineRGB = GL_ADD;
        c.CombineAlpha = GL_ADD_SIGNED_EXT;
        EXPECT_TRUE(environment.Action());

        EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), k.mode);
        for (GLenum i = 0; i < GLenum(k.slots); ++i) {
            SCOPED_TRACE(i);
            // The enums of each group are consecutive, so adding i to the one for slot 0 names
            // slot i, up to the fourth slot of the NV extension.
            EXPECT_EQ(env(GL_SOURCE0_RGB_EXT + i), c.RGBSources[i]);
            EXPECT_EQ(env(GL_OPERAND0_RGB_EXT + i), c.RGBOperands[i]);
            EXPECT_EQ(env(GL_SOURCE0_ALPHA_EXT + i), c.AlphaSources[i]);
            EXPECT_EQ(env(GL_OPERAND0_ALPHA_EXT + i), c.AlphaOperands[i]);
        }
        EXPECT_EQ(env(GL_RGB_SCALE_EXT), 2);
        EXPECT_EQ(env(GL_ALPHA_SCALE), 4);
        EXPECT_EQ(env(GL_COMBINE_RGB_EXT), GL_ADD);
        EXPECT_EQ(env(GL_COMBINE_ALPHA_EXT), GL_ADD_SIGNED_EXT);

        // Arrays of different lengths, as direct writes may leave them, stop at the shortest.
        c.RGBSources.push_back(GL_TEXTURE);
        // With one array empty the shortest length is 0, so Action must get through without
        // reading an element that is not there.
        c.AlphaOperands.clear();
        EXPECT_TRUE(environment.Action());
        // Setting the count brings arrays of unequal length back in step: the longer RGBSources is
        // cut to its first two entries, and the empty AlphaOperands grows to two zeros.
        environment.SetCombinerCount(2);
        EXPECT_EQ(c.RGBSources, (std::vector<int32_t>{GL_TEXTURE, GL_PRIMARY_COLOR_EXT}));
        EXPECT_EQ(c.AlphaOperands, (std::vector<int32_t>{0, 0}));
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

//----------------------------------------------------------------------------------------------------------
// Coordinate generation

TEST_F(TextureTest, CoordinateGenerationSetsModesAndPlanesAgainstIdentity) {
    struct Coordinate {
        GLenum name, enableSwitch;
    };
    const Coordinate coordinates[4] = {{GL_S, GL_TEXTURE_GEN_S},
                                       {GL_T, GL_TEXTURE_GEN_T},
                                       {GL_R, GL_TEXTURE_GEN_R},
                                       {GL_Q, GL_TEXTURE_GEN_Q}};
    struct Case {
        const char* what;
        bool gen[4];         // s, t, r, q
        uint8_t mode[4];     // s, t, r, q
        GLint readMode[4];   // mode read back; GL_EYE_LINEAR is the untouched default
        bool eyePlaneSet[2]; // s and t eye planes replaced by the node's
        bool objectPlaneSet[2];
    };
    // A mode is sent just for a coordinate whose switch is on: in the r and q case ModeS is object
    // linear, yet s still reads eye linear. The mode also picks the plane, so object linear writes
    // the object plane, eye linear the eye plane and sphere map neither. The unknown codes 3 and 9
    // still turn generation on but leave mode and planes as they were.
    const Case cases[] = {
        {"fresh node: everything off",
         {},
         {},
         {GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR},
         {},
         {}},
        {"object linear s and t",
         {true, true, false, false},
         {gmObjectLinear, gmObjectLinear, gmObjectLinear, gmObjectLinear},
         {GL_OBJECT_LINEAR, GL_OBJECT_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR},
         {false, false},
         {true, true}},
        {"eye linear s and t",
         {true, true, false, false},
         {gmEyeLinear, gmEyeLinear, gmObjectLinear, gmObjectLinear},
         {GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR},
         {true, true},
         {false, false}},
        {"sphere map s and t",
         {true, true, false, false},
         {gmSphereMap, gmSphereMap, gmObjectLinear, gmObjectLinear},
         {GL_SPHERE_MAP, GL_SPHERE_MAP, GL_EYE_LINEAR, GL_EYE_LINEAR},
         {false, false},
         {false, false}},
        {"r and q get a mode, never a plane",
         {false, false, true, true},
         {gmObjectLinear, gmObjectLinear, gmObjectLinear, gmEyeLinear},
         {GL_EYE_LINEAR, GL_EYE_LINEAR, GL_OBJECT_LINEAR, GL_EYE_LINEAR},
         {false, false},
         {false, false}},
        {"unknown codes set no mode",
         {true, true, false, false},
         {3, 9, gmObjectLinear, gmObjectLinear},
         {GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR},
         {false, false},
         {false, false}},
    };
    // Differs from every plane the node holds, so a plane that Action did not write can be
    // recognised.
    const GLfloat stale[4] = {5, 6, 7, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Coordinate& k : coordinates) {
            // Every switch starts on, so a flag that is false must lead to an explicit disable.
            glEnable(k.enableSwitch);
            glTexGeni(k.name, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
            // GL multiplies an eye plane by the inverse of the current modelview matrix when it is
            // set. Under identity the stale values are stored exactly as 5, 6, 7, 8.
            glLoadIdentity();
            glTexGenfv(k.name, GL_EYE_PLANE, stale);
            glTexGenfv(k.name, GL_OBJECT_PLANE, stale);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With this matrix in force, the s plane (0.02, 0, 0, 0) would be stored as (0.01, 0, 0,
        // -0.03). Reading it back unchanged shows that Action sets eye planes under identity, and
        // the before and after comparison shows that it then restores the matrix.
        glTranslatef(3, 4, 5);
        glScalef(2, 2, 2);
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);

        TsgTexture texture;
        TsgTextureAutoCoord* autoCoord = texture.GetAutoCoord();
        autoCoord->SetGenS(c.gen[0]);
        autoCoord->SetGenT(c.gen[1]);
        autoCoord->GenR = c.gen[2];
        autoCoord->GenQ = c.gen[3];
        autoCoord->SetModeS(c.mode[0]);
        autoCoord->SetModeT(c.mode[1]);
        autoCoord->ModeR = c.mode[2];
        autoCoord->ModeQ = c.mode[3];
        VectorSet(autoCoord->PlaneS, 0.02f, 0, 0);
        VectorSet(autoCoord->PlaneT, 0, 0.02f, 0);
        // R and Q get planes of their own, unlike the stale ones, so sending them by mistake would
        // be seen.
        VectorSet(autoCoord->PlaneR, 1, 1, 1);
        VectorSet(autoCoord->PlaneQ, 1, 1, 1);
        EXPECT_TRUE(autoCoord->Action());

        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_THAT(after, testing::ElementsAreArray(before));
        const GLfloat planes[2][4] = {{0.02f, 0, 0, 0}, {0, 0.02f, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(glIsEnabled(coordinates[i].enableSwitch), c.gen[i] ? GL_TRUE : GL_FALSE);
            GLint mode = 0;
            glGetTexGeniv(coordinates[i].name, GL_TEXTURE_GEN_MODE, &mode);
            EXPECT_EQ(mode, c.readMode[i]);
            GLfloat eye[4], object[4];
            glGetTexGenfv(coordinates[i].name, GL_EYE_PLANE, eye);
            glGetTexGenfv(coordinates[i].name, GL_OBJECT_PLANE, object);
            // The plane flags have two entries, for s and t; testing i < 2 first keeps r and q
            // from indexing past them and makes them expect the stale plane.
            const bool eyeSet = i < 2 && c.eyePlaneSet[i];
            const bool objectSet = i < 2 && c.objectPlaneSet[i];
            const GLfloat* expectedEye = eyeSet ? planes[i] : stale;
            const GLfloat* expectedObject = objectSet ? planes[i] : stale;
            EXPECT_THAT(eye, testing::Pointwise(testing::FloatEq(),
                                                std::vector<GLfloat>(expectedEye, expectedEye + 4)));
            EXPECT_THAT(object, testing::Pointwise(testing::FloatEq(),
                                                   std::vector<GLfloat>(expectedObject, expectedObject + 4)));
        }
    }
    // Leaves the modelview matrix at identity and coordinate generation off for s, t, r and q.
    glLoadIdentity();
    for (const Coordinate& k : coordinates)
        glDisable(k.enableSwitch);
}
