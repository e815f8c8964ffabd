// The part registry: the script names parts in any case, the registry finds them by their upper-cased key.
#include "contract/PartRegistry.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PartRegistry, FindsKeysIgnoringAsciiCaseAndTheFirstOfEqualKeys) {
    TPartRegistry registry;
    const char* const keys[] = {"Back1", "tExt", "BACK1"};
    TDemoPartClass* parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto part = std::make_unique<TDemoPartClass>();
        parts[i] = part.get();
        registry.Add(keys[i], std::move(part));
    }
    ASSERT_EQ(registry.Count(), 3);
    EXPECT_EQ(registry.GetKey(1), "TEXT");
    EXPECT_EQ(registry.GetPart(2), parts[2]); // registration order kept

    struct Case {
        const char* name;
        int index;
    } cases[] = {{"back1", 0}, {"BACK1", 0}, {"Text", 1}, {"TEXT ", -1}, {"Back", -1}, {"", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(registry.IndexOf(c.name), c.index) << '"' << c.name << '"';
        EXPECT_EQ(registry.Find(c.name), c.index < 0 ? nullptr : parts[c.index]) << '"' << c.name << '"';
    }
}

// Only a to z: the letters around them and bytes above 127 stay as they are, whatever the locale.
TEST(PartRegistry, UpperCasesAsciiLettersOnly) {
    EXPECT_EQ(UpperCase("`az{@AZ[ vosk1 \xe4\xc3\xa4"), "`AZ{@AZ[ VOSK1 \xe4\xc3\xa4");
}
