// Shared set-up for the speaker, grid and credits tests: a GL context, the scene canvas as the driver
// configures it, a context record pointing at it, and a scratch working directory.
#pragma once

#include "contract/DemoClass.h"
#include "engine/ViewPort.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

class GeometryPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene.SetCanvas(&GL.GetWindow());
        Scene.SetNear(10.0f);
        Scene.SetFar(10000.0f);
        Scene.SetFieldOfView(40.0f);
        Scene.SetDepthTest(true);
        Scene.SetRect({0, 0, 800, 600});
        Scene.Action();
        Context.FormCanvas = &GL.GetWindow();
        Context.SceneCanvas = &Scene;

        Previous = std::filesystem::current_path();
        ASSERT_FALSE(Scratch.Path.empty());
        std::filesystem::current_path(Scratch.Path);
    }
    void TearDown() override { std::filesystem::current_path(Previous); }

    // Fills the colour buffer with one colour, the depth buffer with 0.5 and the stencil buffer with 5.
    static void FillBuffers(float r, float g, float b, float a) {
        glClearColor(r, g, b, a);
        glClearDepth(0.5);
        glClearStencil(5);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearDepth(1.0);
        glClearStencil(0);
    }
    // An uncompressed 24-bit TGA of the given size, colour(x, y) giving R, G, B of each pixel.
    static void WriteTga(const std::string& name, int width, int height,
                         const std::function<std::array<uint8_t, 3>(int, int)>& colour) {
        std::vector<uint8_t> bytes(18, 0);
        bytes[2] = 2;
        bytes[12] = uint8_t(width), bytes[13] = uint8_t(width >> 8);
        bytes[14] = uint8_t(height), bytes[15] = uint8_t(height >> 8);
        bytes[16] = 24;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto rgb = colour(x, y);
                bytes.insert(bytes.end(), {rgb[2], rgb[1], rgb[0]});
            }
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Window coordinates, origin at the bottom left.
    static std::array<int, 4> PixelAt(int x, int y) {
        uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    static float DepthAt(int x, int y) {
        float depth = -1.0f;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }
    static int StencilAt(int x, int y) {
        uint8_t stencil = 0xFF;
        glReadPixels(x, y, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
        return stencil;
    }
    static std::array<float, 16> Matrix(GLenum which) {
        std::array<float, 16> m{};
        glGetFloatv(which, m.data());
        return m;
    }

    TGLTestContext GL;
    TsgCanvas Scene;
    TDemoContext Context;
    std::filesystem::path Previous;
    TScratchFolder Scratch{"vellum-parts"};
};
