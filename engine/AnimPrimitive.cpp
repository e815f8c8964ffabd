// Key-frame interpolation of positions and normals, and the nested stored form of animated primitives.
#include "engine/AnimPrimitive.h"

#include "engine/ChuncFormat.h"

#include "platform/DemoError.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

// Nested animated frames recurse; a crafted file must not exhaust the stack.
constexpr int MaxNesting = 32;

} // namespace

TsgAnimPrimitive::TsgAnimPrimitive(int32_t tag) : TsgPrimitive(tag) {}

void TsgAnimPrimitive::AddFrame(std::unique_ptr<TsgPrimitive> frame) {
    if (!frame) return;
    if (Frames.empty()) {
        SetFormat(frame->GetFormat());
        SetVertexCount(frame->GetVertexCount());
    }
    Frames.push_back(std::move(frame));
}

TsgPrimitive* TsgAnimPrimitive::GetFrame(int index) const {
    if (index < 0 || index >= FrameCount()) return nullptr;
    return Frames[static_cast<size_t>(index)].get();
}

//----------------------------------------------------------------------------------------------------------
// Interpolation

// Frames may disagree with the node in vertex count or layout: only vertices and floats that exist on both
// sides are touched, and normals only where both sides have them.

void TsgAnimPrimitive::CopyFrame(TsgPrimitive& frame) {
    const int32_t count = std::min(UsableVertexCount(), frame.UsableVertexCount());
    const int32_t floats = std::min({3, Stride, frame.GetStride()});
    for (int32_t v = 0; v < count; ++v) {
        std::copy_n(frame.VertexAt(v), floats, VertexAt(v));
        if (AnimMode == 2) {
            const float* from = frame.NormalAt(v);
            float* to = NormalAt(v);
            if (from && to) std::copy_n(from, 3, to);
        }
    }
}

void TsgAnimPrimitive::Interpolate(TsgPrimitive& a, TsgPrimitive& b) {
    // a's key time lies below CurrentTime and b's at or above it, so the span is positive and 0 < f <= 1.
    const double numerator = static_cast<double>(CurrentTime - a.KeyTime);
    const float span = static_cast<float>(b.KeyTime - a.KeyTime);
    const float f = static_cast<float>(numerator / span);
    const float g = 1.0f - f;
    const int32_t count = std::min({UsableVertexCount(), a.UsableVertexCount(), b.UsableVertexCount()});
    const int32_t floats = std::min({3, Stride, a.GetStride(), b.GetStride()});
    for (int32_t v = 0; v < count; ++v) {
        const float *pa = a.VertexAt(v), *pb = b.VertexAt(v);
        float* p = VertexAt(v);
        for (int32_t k = 0; k < floats; ++k)
            p[k] = pb[k] * f + pa[k] * g;
        if (AnimMode == 2) {
            const float *na = a.NormalAt(v), *nb = b.NormalAt(v);
            if (!na || !nb) continue;
            TsgVector n{nb[0] * f + na[0] * g, nb[1] * f + na[1] * g, nb[2] * f + na[2] * g};
            VectorNormalize(n, n);
            SetNormalV(v, n);
        }
    }
}

void TsgAnimPrimitive::UpdateFrame() {
    if (FrameValid) return;
    FrameValid = true;
    if (Frames.empty()) return;
    size_t i = 0;
    while (i < Frames.size() && Frames[i]->KeyTime < CurrentTime)
        ++i;
    if (i == 0)
        CopyFrame(*Frames.front());
    else if (i == Frames.size())
        CopyFrame(*Frames.back());
    else
        Interpolate(*Frames[i - 1], *Frames[i]);
}

void TsgAnimPrimitive::UpdateAnimation() {
    UpdateFrame();
    if (AnimMode == 0) ComputeNormals();
}

bool TsgAnimPrimitive::Action() {
    UpdateAnimation();
    return TsgPrimitive::Action();
}

float* TsgAnimPrimitive::CurrentVertex(int32_t index) {
    UpdateAnimation();
    return VertexAt(index);
}

float* TsgAnimPrimitive::CurrentNormal(int32_t index) {
    UpdateAnimation();
    return NormalAt(index);
}

//----------------------------------------------------------------------------------------------------------
// Stored form

void TsgAnimPrimitive::LoadFromStream(TStream& stream, bool withHeader) {
    Load(stream, withHeader, 0);
}

void TsgAnimPrimitive::Load(TStream& stream, bool withHeader, int depth) {
    if (depth > MaxNesting) throw StoredGeometryError(stream, "frames nested too deeply");
    if (withHeader) ReadChunkHeader(stream); // not examined
    uint8_t mode = 0;
    stream.ReadBuffer(&mode, 1);
    AnimMode = mode;
    const int32_t n = ReadInt32LE(stream);
    // Frames are read back to back; the size field of their headers is not used to skip anything.
    for (int32_t k = 0; k < n; ++k) {
        const int64_t start = stream.GetPosition();
        const TChunkHeader header = ReadChunkHeader(stream);
        stream.SetPosition(start);
        if (header.ClassCode == 3) {
            auto frame = std::make_unique<TsgPrimitive>();
            frame->LoadFromStream(stream, true);
            AddFrame(std::move(frame));
        } else if (header.ClassCode == 4) {
            auto frame = std::make_unique<TsgAnimPrimitive>();
            frame->Load(stream, true, depth + 1);
            AddFrame(std::move(frame));
        } else {
            throw StoredGeometryError(stream, "unknown class code " + std::to_string(header.ClassCode));
        }
    }
}

bool TsgAnimPrimitive::SaveToStream(TStream& stream, bool withHeader) {
    TMasterChuncer chuncer(withHeader ? &stream : nullptr);
    chuncer.BeginChunk(2, 4, 0);
    stream.WriteBuffer(&AnimMode, 1);
    WriteInt32LE(stream, FrameCount());
    for (const auto& frame : Frames)
        frame->SaveToStream(stream, true);
    chuncer.EndChunk();
    return true;
}
