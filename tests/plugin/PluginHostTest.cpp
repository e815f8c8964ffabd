// The plug-in host parts against recording libraries: what each forwards, in which GL state, the shared
// instance of the two Quill parts, missing libraries and entry points; then the real libraries.
#include "parts/PluginHosts.h"
#include "platform/DynamicLibrary.h"
#include "tests/plugin/RecordingPlugin.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The real host classes, hosting a library given by name.
struct TestVosk1 : TVosk1 {
    // The real classes are also default-constructed further down, where they pick their own
    // library. This constructor passes a chosen name instead, so the host code under test stays
    // the same.
    explicit TestVosk1(const std::string& library) : TVosk1(library) {}
};
struct TestQuill1 : TQuill1 {
    explicit TestQuill1(const std::string& library) : TQuill1(library) {}
};
struct TestQuill2 : TQuill2 {
    explicit TestQuill2(const std::string& library) : TQuill2(library) {}
};

using THostFactory = std::function<std::unique_ptr<TPluginHost>(const std::string& library)>;
// The lambda turns a host type into a value that a case table can hold. Each call builds a new T
// and hands its ownership to the caller through the base class.
template <class T> THostFactory Factory() {
    return [](const std::string& library) { return std::make_unique<T>(library); };
}

// The tests rely on this load reaching the same loaded instance as the host's, so the log read
// here is the one the host's calls filled. The handle is not released here, and the reference
// points into the library. Throws when the lookup of "recorded_calls" gives null.
RecordedLog& Log(const std::string& library) {
    void* handle = LoadDynamicLibrary(library);
    auto entry = reinterpret_cast<RecordedLogEntry>(GetLibrarySymbol(handle, "recorded_calls"));
    if (!entry) throw std::runtime_error("no recording library " + library);
    return *entry();
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

class PluginHostTest : public ::testing::Test {
protected:
    // The logs live in the libraries and outlast a test, so calls from an earlier test would
    // otherwise still be counted. Both libraries must load, or every test of this fixture fails
    // here.
    void SetUp() override {
        Log("recplug").count = 0;
        Log("halfplug").count = 0;
    }

    TGLTestContext Gl;
    TDemoContext Context;
};

TEST_F(PluginHostTest, ForwardsCallsUnchangedAfterSettingItsOneState) {
    struct Case {
        const char* name;
        THostFactory make;
        bool callsInit;
        int32_t paintKind;
        GLenum cap;     // the one capability the host sets before the paint
        bool capWanted; // ... and the value it sets
    } cases[] = {
        {"Vosk1", Factory<TestVosk1>(), true, RECORDED_PAINT, GL_DEPTH_TEST, true},
        {"Quill1", Factory<TestQuill1>(), true, RECORDED_PAINT, GL_TEXTURE_2D, false},
        {"Quill2", Factory<TestQuill2>(), false, RECORDED_RIPPING, GL_TEXTURE_2D, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedLog& log = Log("recplug");
        // All three cases record into the same library, so each starts from an empty log.
        log.count = 0;
        testing::internal::CaptureStderr();
        std::unique_ptr<TPluginHost> host = c.make("recplug");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(host->LibraryHandle, nullptr);

        host->Init(Context);
        EXPECT_EQ(host->SharedContext, &Context);
        host->Signal(2.5f);
        EXPECT_EQ(host->LastSignal, 2.5f);
        const bool flags[] = {true, false};
        // Before each paint the capability is put in the opposite state. A host that set it only
        // once, or only on the first frame, would fail on the second round.
        for (bool first : flags) {
            if (c.capWanted)
                glDisable(c.cap);
            else
                glEnable(c.cap);
            // The second time needs a double all the way: near 1e9 neighbouring floats are 64
            // apart, so the 0.125 would be lost.
            host->PaintFrame(first, 1.75f, first ? 1234.5678 : 1e9 + 0.125);
            EXPECT_EQ(glIsEnabled(c.cap), c.capWanted ? GL_TRUE : GL_FALSE);
        }
        // The second paint came with a false flag and a much later time, and must not have moved
        // the start.
        EXPECT_EQ(host->StartTime, 1234.5678);

        std::vector<int32_t> kinds;
        for (int k = 0; k < log.count; ++k)
            kinds.push_back(log.calls[k].kind);
        std::vector<int32_t> expected = {RECORDED_SIGNAL, c.paintKind, c.paintKind};
        if (c.callsInit) expected.insert(expected.begin(), RECORDED_INIT);
        ASSERT_EQ(kinds, expected);
        // Skips the init record where there is one, so that index 0 is the signal and 1 and 2 are
        // the paints in every case.
        const RecordedCall* calls = log.calls + (c.callsInit ? 1 : 0);
        EXPECT_EQ(calls[0].value, 2.5f);
        // A true flag reaches the library as -1, not 1, and a false one as 0.
        EXPECT_EQ(calls[1].first, -1);
        EXPECT_EQ(calls[1].value, 1.75f);
        EXPECT_EQ(calls[1].time, 1234.5678);
        EXPECT_EQ(calls[2].first, 0);
        EXPECT_EQ(calls[2].time, 1e9 + 0.125);
        for (int k = 1; k <= 2; ++k) {
            // This is the state the library saw on entry. The check after PaintFrame alone would
            // also pass if the host set the capability too late, after the call.
            const int32_t state = c.cap == GL_DEPTH_TEST ? calls[k].depthTest : calls[k].texture2D;
            EXPECT_EQ(state, c.capWanted ? 1 : 0) << "state when paint " << k << " arrived";
        }
    }
}

TEST_F(PluginHostTest, QuillPartsShareOneInitialisedInstance) {
    TestQuill1 quill1("recplug");
    TestQuill2 quill2("recplug");
    EXPECT_EQ(quill1.LibraryHandle, quill2.LibraryHandle);
    quill1.Init(Context);
    quill2.Init(Context);
    quill2.Signal(7.0f);
    quill1.Signal(8.0f);
    const RecordedLog& log = Log("recplug");
    // Two Init calls and two signals leave three records: only one Init reaches the library, while
    // both parts' signals arrive in the order sent.
    ASSERT_EQ(log.count, 3);
    EXPECT_EQ(log.calls[0].kind, RECORDED_INIT);
    EXPECT_EQ(log.calls[1].value, 7.0f);
    EXPECT_EQ(log.calls[2].value, 8.0f);
}

// Only the entry points a host uses are reported: Quill2 never calls "dllinit", so a library without it
// is no fault of Quill2's. A truncated library counts as a missing one.
TEST_F(PluginHostTest, MissingLibraryOrEntryPointIsReportedOnceAndSkipped) {
    const std::filesystem::path previous = std::filesystem::current_path();
    TScratchFolder folder("vellum-host");
    const std::filesystem::path scratch = folder.Path;
    std::filesystem::copy_file(ProgramDirectory() + LibraryFileName("recplug"),
                               scratch / LibraryFileName("cutplug"));
    std::filesystem::resize_file(scratch / LibraryFileName("cutplug"), 4096);
    std::filesystem::current_path(scratch);

    struct Case {
        const char* library;
        THostFactory make;
        std::string report;
        // Empty means that no library was loaded. Log would throw for such a name, so the loop
        // asks for a log only when this list has entries.
        std::vector<int32_t> arrived; // the calls the library recorded
    } cases[] = {
        {"nosuchplug", Factory<TestVosk1>(), "plugin: cannot load nosuchplug: ", {}},
        {"nosuchplug", Factory<TestQuill2>(), "plugin: cannot load nosuchplug: ", {}},
        {"halfplug",
         Factory<TestQuill2>(),
         "plugin: halfplug has no entry point dllpaintripping\n",
         {RECORDED_SIGNAL}},
        {"halfplug",
         Factory<TestVosk1>(),
         "plugin: halfplug has no entry point dllinit\n",
         {RECORDED_PAINT, RECORDED_PAINT, RECORDED_PAINT, RECORDED_SIGNAL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        if (!c.arrived.empty()) Log(c.library).count = 0;
        // Capturing starts before the host is built and ends after its last call, so a report
        // repeated at any stage would show up in the line count.
        testing::internal::CaptureStderr();
        std::unique_ptr<TPluginHost> host = c.make(c.library);
        host->Init(Context);
        for (int frame = 0; frame < 3; ++frame)
            host->PaintFrame(frame == 0, 1.0f, 100.0 + frame);
        host->Signal(42.0f);
        const std::string report = testing::internal::GetCapturedStderr();
        // Only the start is compared, because the load failure's text goes on after the name with
        // a reason that is not fixed here.
        EXPECT_EQ(report.rfind(c.report, 0), 0u) << report;
        EXPECT_EQ(CountLines(report), 1) << report;
        // The host keeps the signal's value even when there is no library to pass it to.
        EXPECT_EQ(host->LastSignal, 42.0f);
        if (!c.arrived.empty()) {
            const RecordedLog& log = Log(c.library);
            std::vector<int32_t> kinds;
            for (int k = 0; k < log.count; ++k)
                kinds.push_back(log.calls[k].kind);
            EXPECT_EQ(kinds, c.arrived);
            EXPECT_EQ(log.calls[log.count - 1].value, 42.0f);
        }
    }
    // The working directory belongs to the whole process, so later tests would inherit the scratch
    // folder.
    std::filesystem::current_path(previous);
}

// The real libraries, found by name in the run directory: every entry point resolves and each effect
// paints without GL errors, restoring the attribute stack it used.
TEST_F(PluginHostTest, RealLibrariesLoadAndPaint) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(VELLUM_PLUGIN_RUN_DIR);
    testing::internal::CaptureStderr();
    std::vector<std::unique_ptr<TPluginHost>> hosts;
    hosts.push_back(std::make_unique<TVosk1>());
    hosts.push_back(std::make_unique<TQuill1>());
    hosts.push_back(std::make_unique<TQuill2>());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The libraries are looked up while the hosts are built, so the run directory is no longer
    // needed.
    std::filesystem::current_path(previous);

    for (auto& host : hosts) {
        ASSERT_NE(host->PaintEntry, nullptr);
        ASSERT_NE(host->SignalEntry, nullptr);
        host->Init(Context);
    }
    for (float value : {5.0f, 150.0f, 250.0f, 350.0f})
        hosts[1]->Signal(value);
    for (int frame = 0; frame < 3; ++frame) {
        for (size_t k = 0; k < hosts.size(); ++k) {
            // Only the first host gets the first-frame flag, and it gets it on every round, so the
            // other two paint over its picture. Times run 1000, 1002, 1004.
            hosts[k]->PaintFrame(k == 0, 2.0f, 1000.0 + 2.0 * frame);
            // Asked after each paint, so that an error is put down to the host that caused it.
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "host " << k;
            GLint depth = -1;
            glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
            EXPECT_EQ(depth, 0) << "host " << k;
        }
    }
    // The last paint was TQuill2's, which switches texturing off beforehand; it must still be off
    // afterwards.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

} // namespace
