// The demo's own sync script against the music's score: all twelve parts long enough to be seen, layers in
// a sound order, every signal on the beat grid with the meaning its part gives it, and the credits ending
// before the sound is cut.
#include "contract/DemoFacts.h"
#include "sync/SyncLoader.h"
#include "tests/content/ContentFiles.h"
#include "tests/support/RunCommand.h"
#include "tools/gen/Score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

const std::string kScript = "sync.nsk";
constexpr double kDrawingStopsCs = kEndMarkTime; // the program stops drawing here
constexpr double kSoundCutCs = Score::kSilencedAtSeconds * 100.0;

// Where a part draws in the frame: backgrounds first, then what stands in front of them.
const std::map<std::string, int> kLayerRank = {
    {"Back2", 0},  {"m8x8", 0},    {"KretsBak", 0}, {"Quill1", 0},    {"Back1", 1}, {"Vosk1", 2},
    {"Quill2", 2}, {"Speaker", 2}, {"Front", 3},    {"KretsFram", 3}, {"white", 4}, {"weffo", 5}};
// Parts that leave a whole, defined picture when they paint first in a frame.
const std::set<std::string> kCoversScreen = {"Back2", "m8x8", "KretsBak", "Quill1", "Vosk1", "Speaker"};

struct TScript {
    std::unique_ptr<TMp3SyncTokenizer> Loader;
    const TSyncDemo& Demo() const { return Loader->GetDemo(); }
};

TScript LoadScript() {
    TScript s;
    s.Loader = std::make_unique<TMp3SyncTokenizer>(RunDir() + "/" + kScript);
    return s;
}

bool OnGrid(double cs, int unit) {
    return std::fmod(cs, unit) == 0.0;
}
int StepOf(double cs) {
    return static_cast<int>(cs) / Score::kStepCs;
}

// One signal as the part receiving it sees it.
struct TSignal {
    double Time;
    float Value;
    const TPart* Part;
};

std::map<std::string, std::vector<TSignal>> SignalsByPart(const TSyncDemo& demo) {
    std::map<std::string, std::vector<TSignal>> out;
    for (size_t c = 0; c < demo.Channels.size(); ++c) {
        for (const TSyncDot& dot : demo.Channels[c].Dots) {
            for (const TPart& part : demo.Parts) {
                bool listens = false;
                for (int32_t n : part.GetChannelNumbers())
                    listens = listens || n == static_cast<int32_t>(c + 1);
                // A dot is seen by a part whose window holds it with at least one step to spare.
                if (listens && dot.Time >= part.Start && dot.Time + Score::kStepCs <= part.Stop)
                    out[part.Name].push_back({dot.Time, dot.HasValues() ? dot.FirstValue() : NAN, &part});
            }
        }
    }
    return out;
}

TEST(Choreography, LintsClean) {
    const std::string command =
        "\"" + RunDir() + "/vellum_sync\" lint \"" + RunDir() + "/" + kScript + "\" 2>&1";
    const TCommandRun run = RunCommand(command);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "");
}

TEST(Choreography, EveryPartIsOnScreenLongEnoughInWindowsOnTheGrid) {
    const TScript s = LoadScript();
    std::map<std::string, double> longest;
    for (const TPart& p : s.Demo().Parts) {
        SCOPED_TRACE(p.Name);
        ASSERT_EQ(kLayerRank.count(p.Name), 1u) << "not a part of the demo";
        EXPECT_TRUE(OnGrid(p.Start, Score::kStepCs) && OnGrid(p.Stop, Score::kStepCs));
        EXPECT_LT(p.Start, p.Stop);
        EXPECT_GE(p.Start, 0.0);
        longest[p.Name] = std::max(longest[p.Name], p.Stop - p.Start);
    }
    EXPECT_EQ(longest.size(), 12u);
    for (const auto& [name, cs] : longest)
        EXPECT_GE(cs, 500.0) << name << " is never on screen for five seconds";
}

// Every frame, from the first to the last drawn, starts with a part that paints the whole screen, and the
// parts follow it in layer order.
TEST(Choreography, FramesAreLayeredBackToFront) {
    const TScript s = LoadScript();
    const std::vector<TPart>& parts = s.Demo().Parts;
    for (double t = 0.5; t < kDrawingStopsCs; t += 0.5) {
        int lastRank = -1;
        bool first = true;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!s.Demo().IsPartActive(static_cast<int>(i), t)) continue;
            const std::string& name = parts[i].Name;
            if (first) {
                ASSERT_EQ(kCoversScreen.count(name), 1u) << name << " paints first at " << t;
            }
            first = false;
            ASSERT_GE(kLayerRank.at(name), lastRank) << name << " is painted too late at " << t;
            lastRank = kLayerRank.at(name);
        }
        ASSERT_FALSE(first) << "nothing is drawn at " << t;
    }
}

TEST(Choreography, EverySignalLandsOnTheGridAndReachesOnePart) {
    const TScript s = LoadScript();
    const std::map<std::string, std::vector<TSignal>> byPart = SignalsByPart(s.Demo());
    size_t delivered = 0, dots = 0;
    for (const auto& [name, signals] : byPart)
        delivered += signals.size();
    for (const TSyncChannel& channel : s.Demo().Channels) {
        for (const TSyncDot& dot : channel.Dots) {
            ++dots;
            EXPECT_TRUE(OnGrid(dot.Time, Score::kStepCs)) << "dot at " << dot.Time << " is off the grid";
            EXPECT_EQ(dot.Quantity, 1) << "at " << dot.Time;
        }
    }
    EXPECT_EQ(delivered, dots) << "a dot that no part sees, or that two parts see";
    EXPECT_GT(dots, 100u);
}

// Each part's signals mean what that part makes of them, and land on the hit of the music they follow.
TEST(Choreography, SignalsFollowTheMusicWithEachPartsMeaning) {
    const TScript s = LoadScript();
    std::map<std::string, std::vector<TSignal>> byPart = SignalsByPart(s.Demo());
    using TRule = std::function<void(const std::vector<TSignal>&)>;
    const std::map<std::string, TRule> rules = {
        {"Back1",
         [](const std::vector<TSignal>& sig) {
             // A fade in, then a fade out that is over before the window closes.
             ASSERT_EQ(sig.size(), 2u);
             for (const TSignal& x : sig)
                 EXPECT_TRUE(OnGrid(x.Time, Score::kBeatCs) && x.Value > 0);
             EXPECT_LE(sig[0].Time + sig[0].Value, sig[1].Time);
             EXPECT_LE(sig[1].Time + sig[1].Value, sig[1].Part->Stop);
         }},
        {"Speaker",
         [](const std::vector<TSignal>& sig) {
             for (const TSignal& x : sig) {
                 EXPECT_TRUE(Score::KickAt(StepOf(x.Time))) << "shake without a kick at " << x.Time;
                 EXPECT_TRUE(x.Value >= 10 && x.Value <= 30) << x.Value;
             }
         }},
        {"Vosk1",
         [](const std::vector<TSignal>& sig) {
             for (const TSignal& x : sig) {
                 const int step = StepOf(x.Time);
                 EXPECT_LT(x.Value, 300);
                 if (x.Value < 100) {
                     EXPECT_TRUE(Score::ClapAt(step) || Score::KickAt(step)) << "bulge at " << x.Time;
                 } else {
                     EXPECT_TRUE(OnGrid(x.Time, Score::kBeatCs)) << "slide at " << x.Time;
                 }
             }
             // Each appearance slides the tubes in first and out last.
             std::map<const TPart*, std::vector<float>> perWindow;
             for (const TSignal& x : sig)
                 perWindow[x.Part].push_back(x.Value);
             for (const auto& [part, values] : perWindow) {
                 EXPECT_TRUE(values.front() >= 100 && values.front() < 200);
                 EXPECT_TRUE(values.back() >= 200 && values.back() < 300);
             }
         }},
        {"white",
         [](const std::vector<TSignal>& sig) {
             for (const TSignal& x : sig) {
                 EXPECT_TRUE(Score::CrashAt(StepOf(x.Time))) << "flash without a crash at " << x.Time;
                 const float length = x.Value > 1000 ? x.Value - 1000 : x.Value;
                 EXPECT_TRUE(length > 0 && length <= Score::kBarCs) << x.Value;
             }
         }},
        {"weffo",
         [](const std::vector<TSignal>& sig) {
             ASSERT_EQ(sig.size(), 4u);
             for (size_t i = 0; i < sig.size(); ++i) {
                 EXPECT_EQ(sig[i].Value, static_cast<float>(i + 1)) << "pages 1 to 4 in order";
                 EXPECT_TRUE(OnGrid(sig[i].Time, Score::kBeatCs));
                 if (i > 0) {
                     EXPECT_GE(sig[i].Time - sig[i - 1].Time, 300.0) << "time to read the page";
                 }
             }
             // "THE END" stands on screen before the sound is cut.
             EXPECT_LE(sig[3].Time + 100.0, kSoundCutCs);
             EXPECT_GT(sig[3].Part->Stop, kSoundCutCs);
         }},
        {"Quill1",
         [](const std::vector<TSignal>& sig) {
             for (const TSignal& x : sig) {
                 EXPECT_LT(x.Value, 500);
                 if (x.Value < 100) {
                     const bool hit = OnGrid(x.Time, Score::kBeatCs) || Score::RollAt(StepOf(x.Time));
                     EXPECT_TRUE(hit) << "burst at " << x.Time;
                 }
             }
         }},
    };
    byPart["Quill1"].insert(byPart["Quill1"].end(), byPart["Quill2"].begin(), byPart["Quill2"].end());
    for (const auto& [name, rule] : rules) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(byPart[name].empty()) << "a part that takes signals gets none";
        rule(byPart[name]);
    }
}

} // namespace
