// Tests of the scene node tree: visiting order, restore both ways, depth-first destruction, child access,
// the tag constructor and the vector helpers' aliasing.
#include "engine/Tree.h"
#include "platform/DemoError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

using TEventLog = std::vector<std::string>;

// Records its Action, Restore and destruction, and the tag its own construction saw.
class TCountingNode : public TsgTree {
public:
    TCountingNode(TEventLog& log, std::string name, int32_t tag = 0)
        : TsgTree(tag), Log(log), Name(std::move(name)), TagAtConstruction(GetTag()) {}
    ~TCountingNode() override { Log.push_back("~" + Name); }

    bool Action() override {
        Log.push_back("action " + Name);
        return TsgTree::Action();
    }
    bool Restore() override {
        Log.push_back("restore " + Name);
        return false; // a failing result must not change anything for the parent
    }

    TEventLog& Log;
    std::string Name;
    int32_t TagAtConstruction;
};

// root -> (a -> (c), empty entry, b)
struct TTreeFixture {
    TEventLog log;
    TCountingNode* root = new TCountingNode(log, "root");
    TCountingNode* a = new TCountingNode(log, "a");
    TCountingNode* b = new TCountingNode(log, "b");
    TCountingNode* c = new TCountingNode(log, "c");
    TCountingNode* spare = new TCountingNode(log, "spare");

    TTreeFixture() {
        root->Add(a);
        a->Add(c);
        root->Add(spare);
        root->SetChild(1, nullptr); // an empty entry; the old occupant is neither destroyed nor told
        root->Add(b);
        delete spare;
        log.clear();
    }
    ~TTreeFixture() { delete root; }
};

} // namespace

TEST(TreeTest, ActionVisitsChildrenInOrderSkippingEmptyEntriesAndRestoresAfterTheLastOne) {
    TTreeFixture tree;
    EXPECT_TRUE(tree.root->Action());
    EXPECT_THAT(tree.log, ElementsAre("action root", "action a", "action c", "restore c", "restore a",
                                      "action b", "restore b", "restore root"));
}

TEST(TreeTest, AutoRestoreDecidesWhetherActionEndsWithRestore) {
    struct TCase {
        bool autoRestore;
        std::vector<std::string> afterAction;
    };
    const TCase cases[] = {
        {true, {"action a", "action c", "restore c", "restore a"}},
        // The child is visited and restores itself whatever its parent says.
        {false, {"action a", "action c", "restore c"}},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.autoRestore);
        TTreeFixture tree;
        tree.a->SetAutoRestore(tc.autoRestore);
        EXPECT_TRUE(tree.a->Action());
        EXPECT_EQ(tree.log, tc.afterAction);
        tree.log.clear();
        tree.a->Restore(); // the deferred way: the user restores by hand
        EXPECT_THAT(tree.log, ElementsAre("restore a"));
    }
}

TEST(TreeTest, DestroyingTheRootDestroysTheSubtreeDepthFirstInListOrder) {
    TTreeFixture tree;
    delete tree.root;
    tree.root = nullptr;
    EXPECT_THAT(tree.log, ElementsAre("~root", "~a", "~c", "~b"));
}

TEST(TreeTest, GetChildOutOfRangeIsNullAndSetChildOutOfRangeRaisesTheListError) {
    TTreeFixture tree;
    EXPECT_EQ(tree.root->Count(), 3);
    EXPECT_EQ(tree.root->GetChild(0), tree.a);
    for (int index : {-1, 1, 3, 1000})
        EXPECT_EQ(tree.root->GetChild(index), nullptr) << index;
    try {
        tree.root->SetChild(3, nullptr);
        FAIL() << "no error";
    } catch (const EDemoError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (3)");
    }
    EXPECT_THROW(tree.root->SetChild(-1, nullptr), EDemoError);
}

TEST(TreeTest, TagConstructorSetsTheTagBeforeTheSubclassConstructionRuns) {
    TEventLog log;
    TCountingNode tagged(log, "tagged", 5), plain(log, "plain");
    EXPECT_EQ(tagged.TagAtConstruction, 5);
    EXPECT_EQ(plain.TagAtConstruction, 0);
    EXPECT_TRUE(plain.GetAutoRestore());
    // A later SetTag is not seen by what the construction already did.
    plain.SetTag(7);
    EXPECT_EQ(plain.GetTag(), 7);
    EXPECT_EQ(plain.TagAtConstruction, 0);
}

TEST(TreeTest, VectorHelpersMayWriteIntoTheirInput) {
    TsgVector a{1, 0, 0}, b{0, 1, 0}, separate;
    VectorCross(a, b, separate);
    VectorCross(a, b, a);
    for (const TsgVector& v : {separate, a}) {
        EXPECT_FLOAT_EQ(v.x, 0.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
        EXPECT_FLOAT_EQ(v.z, 1.0f);
    }
    TsgVector v{3, 0, 4};
    VectorNormalize(v, v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    TsgVector zero{0, 0, 0};
    VectorNormalize(zero, zero); // no division by zero
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}
