// Fuzz target for stored geometry (the model file format): plain and animated primitives, read as the
// parts read them (with the chunk header), then animated, given normals and written back.
#include "engine/AnimPrimitive.h"
#include "engine/ChuncFormat.h"
#include "engine/Primitive.h"
#include "platform/DemoError.h"
#include "platform/GLContext.h"
#include "platform/Stream.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// Drawing is never reached here; the GL error check and the current context's name (for the static
// buffer a node may own) are the only GL-side symbols the readers need.
int CheckGLError(const char*) {
    return 0;
}
uint64_t CurrentGLContextId() {
    return 0;
}

namespace {

std::unique_ptr<TsgPrimitive> NodeFor(const uint8_t* data, size_t size) {
    // The class code is the header's third word, as the animated loader picks its frames.
    if (size >= 12 && data[8] == 4 && data[9] == 0 && data[10] == 0 && data[11] == 0)
        return std::make_unique<TsgAnimPrimitive>();
    return std::make_unique<TsgPrimitive>();
}

std::vector<uint8_t> Saved(TsgPrimitive& node) {
    TMemoryStream out;
    node.SaveToStream(out, true);
    return out.GetBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<TsgPrimitive> node = NodeFor(data, size);
    TMemoryStream stream(data, size);
    try {
        node->LoadFromStream(stream, true);
    } catch (const EDemoError&) {
        return 0; // refused input: the node must still be safe to use and destroy
    }

    if (auto* animated = dynamic_cast<TsgAnimPrimitive*>(node.get())) {
        for (uint32_t time : {0u, 1u, 100u, 0xFFFFFFFFu}) {
            animated->CurrentTime = time;
            animated->FrameValid = false;
            animated->UpdateAnimation();
            animated->CurrentVertex(animated->GetVertexCount() - 1);
        }
    }
    node->ComputeNormals();
    node->ComputeIndexedNormals();

    // What was read is written back in the same form and reads back to the same bytes.
    const std::vector<uint8_t> first = Saved(*node);
    std::unique_ptr<TsgPrimitive> again = NodeFor(first.data(), first.size());
    TMemoryStream in(first.data(), first.size());
    again->LoadFromStream(in, true);
    if (Saved(*again) != first) std::abort();
    return 0;
}
