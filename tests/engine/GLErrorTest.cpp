// Tests of the OpenGL error check on a real context: each provoked error is reported once with its text and
// the caption "fel", then the check is clean again; the text table and what a headless run writes.
#include "engine/GLError.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Routes the default report (the message box) into a list, and puts everything back afterwards.
class TBoxCapture {
public:
    TBoxCapture() {
        PreviousBox = SetMessageReporter([this](const std::string& caption, const std::string& text) {
            Boxes.emplace_back(caption, text);
        });
    }
    ~TBoxCapture() {
        SetMessageReporter(PreviousBox);
    }

    std::vector<std::pair<std::string, std::string>> Boxes;

private:
    TMessageReporter PreviousBox;
};

} // namespace

TEST(GLErrorTest, ProvokedErrorIsReportedOnceWithItsTextAndCaption) {
    TGLTestContext gl;
    struct TCase {
        const char* name;
        void (*provoke)();
        int code;
        const char* text;
    };
    const TCase cases[] = {
        {"glEnd without glBegin", [] { glEnd(); }, 1282, "Invalid operation"},
        {"unknown capability", [] { glEnable(0x1234); }, 1280, "Invalid enum"},
        {"negative line width", [] { glLineWidth(-1.0f); }, 1281, "Invalid value"},
        {"pop of an empty matrix stack",
         [] {
             glMatrixMode(GL_MODELVIEW);
             glPopMatrix();
         },
         1284, "Stack underflow"},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        TBoxCapture capture;
        tc.provoke();
        EXPECT_EQ(CheckGLError("GLErrorTest.provoke"), tc.code);
        ASSERT_EQ(capture.Boxes.size(), 1u);
        EXPECT_EQ(capture.Boxes[0].first, "fel");
        EXPECT_EQ(capture.Boxes[0].second, tc.text);
        EXPECT_EQ(CheckGLError("GLErrorTest.after"), 0);
        EXPECT_EQ(capture.Boxes.size(), 1u);
    }
}

TEST(GLErrorTest, TextsOfTheTableAndOfUnknownCodes) {
    const std::pair<int, const char*> cases[] = {
        {0, "No error"},
        {1280, "Invalid enum"},
        {1281, "Invalid value"},
        {1282, "Invalid operation"},
        {1283, "Stack overflow"},
        {1284, "Stack underflow"},
        {1285, "Out of memory"},
        // Not the text of whatever code came before.
        {0x0506, "Unknown OpenGL error 0x0506"},
        {0x0507, "Unknown OpenGL error 0x0507"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(GLErrorText(code), text) << code;
}

TEST(GLErrorTest, TheLogNamesTheStepAndTheHeadlessBoxGoesToStderr) {
    TGLTestContext gl; // installs the stderr reporter
    glEnd();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CheckGLError("TsgTexmap.Prepare"), 1282);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gl: Invalid operation (TsgTexmap.Prepare)\nfel: Invalid operation\n");
}
