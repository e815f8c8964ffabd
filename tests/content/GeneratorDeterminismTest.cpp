// The generators make the same bytes every time: a second run into a fresh directory matches what the
// build put into the run directory, file for file.
#include "tests/content/ContentFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Makes a path one shell argument even when it contains spaces. Nothing inside is escaped, so the
// text must not hold a double quote, dollar sign, backquote or backslash.
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

TEST(GeneratorDeterminism, SecondRunGivesIdenticalFiles) {
    TScratchFolder scratch("vellum-content-rerun");
    ASSERT_FALSE(scratch.Path.empty());
    const std::filesystem::path dir = scratch.Path;
    const std::string music = "Mona Vesper - Paper Kite - CD Version.mp3";
    // The picture generator gets a directory and picks its own file names, which must match the
    // pairs below; the others get full output paths.
    const std::string commands[] = {
        Quoted(VELLUM_GEN_PICTURES) + " " + Quoted(dir.string()),
        Quoted(VELLUM_GEN_MODEL) + " " + Quoted((dir / "gubbe.myformat").string()),
        Quoted(VELLUM_GEN_FONT) + " " + Quoted((dir / "font.tga").string()) + " " +
            Quoted((dir / "FontResource.cpp").string()),
        Quoted(VELLUM_GEN_MUSIC) + " " + Quoted((dir / music).string()) + " 2>/dev/null",
    };
    // Stops at the first generator that fails, before any comparison.
    for (const std::string& c : commands)
        ASSERT_EQ(std::system(c.c_str()), 0) << c;
    struct TPair {
        std::string Built, Rerun;
    };
    const std::string run = RunDir();
    // Left is a full path, right is relative to the scratch directory. A generated file without a
    // row here is not compared.
    const TPair pairs[] = {
        {run + "/bg.tga", "bg.tga"},
        {run + "/bgpic2.tga", "bgpic2.tga"},
        {run + "/kretslopp_bak24.tga", "kretslopp_bak24.tga"},
        {run + "/bg6.tga", "bg6.tga"},
        {run + "/kretslopp_fram.tga", "kretslopp_fram.tga"},
        {run + "/fejk2.tga", "fejk2.tga"},
        {run + "/tomato1.tga", "tomato1.tga"},
        {run + "/gubbe.myformat", "gubbe.myformat"},
        {run + "/" + music, music},
        {VELLUM_FONT_TGA, "font.tga"},
        {VELLUM_FONT_SOURCE, "FontResource.cpp"},
    };
    for (const TPair& p : pairs) {
        SCOPED_TRACE(p.Rerun);
        const std::vector<uint8_t> built = ReadBytes(p.Built);
        // ReadBytes gives an empty vector for a file it can't open, so without this check two
        // missing files would count as equal.
        ASSERT_FALSE(built.empty());
        EXPECT_TRUE(built == ReadBytes((dir / p.Rerun).string()));
    }
}

} // namespace
