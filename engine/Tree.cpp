// Scene node tree: ownership, visiting and restore; vector helpers.
#include "engine/Tree.h"

#include "platform/DemoError.h"

#include <cmath>

// Runs a tree of owned scene nodes and supplies small vector helpers. A pass enters through
// Action, which visits the children in list order and then undoes the node's own state through the
// virtual Restore. Deletion walks the same list, starting from the destructor.
TsgTree::~TsgTree() {
    DestroyChildren();
}

// Entries are nulled but not removed, so Count() stays the same and a second call has nothing left
// to delete.
void TsgTree::DestroyChildren() {
    for (size_t i = 0; i < Children.size(); ++i) {
        TsgTree* child = Children[i];
        Children[i] = nullptr; // cleared even if the child's destructor throws
        delete child;
    }
}

void TsgTree::LoadFromStream(TStream&, bool) {
    throw EDemoError("Abstract error");
}

bool TsgTree::SaveToStream(TStream&, bool) {
    throw EDemoError("Abstract error");
}

bool TsgTree::Action() {
    const size_t count = Children.size(); // taken once, before the first child
    for (size_t i = 0; i < count; ++i) {
        // The slot is read at its turn, so a child may empty or swap a later one; children added
        // meanwhile wait for the next pass.
        if (TsgTree* child = Children[i]) child->Action();
    }
    if (AutoRestore) Restore();
    return true;
}

TsgTree* TsgTree::GetChild(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Children[static_cast<size_t>(index)];
}

void TsgTree::SetChild(int index, TsgTree* node) {
    if (index < 0 || index >= Count()) throw EDemoError::ListIndexOutOfBounds(index);
    Children[static_cast<size_t>(index)] = node;
}

//----------------------------------------------------------------------------------------------------------
// Vectors

void VectorSet(TsgVector& v, float x, float y, float z) {
    v = {x, y, z};
}

void VectorSub(const TsgVector& a, const TsgVector& b, TsgVector& c) {
    c = {a.x - b.x, a.y - b.y, a.z - b.z};
}

void VectorCross(const TsgVector& a, const TsgVector& b, TsgVector& c) {
    const TsgVector p = a, q = b; // c may be a or b
    c = {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}

void VectorNormalize(const TsgVector& v, TsgVector& r) {
    const TsgVector p = v;
    // Doubles keep large squares finite: 1e30f squared exceeds the float range but fits a double.
    const double length = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    if (length == 0.0) {
        r = {0.0f, 0.0f, 0.0f};
        return;
    }
    const double k = 1.0 / length;
    r = {float(p.x * k), float(p.y * k), float(p.z * k)};
}

uint32_t* AdvancePointer(uint32_t*& p, int n) {
    p += n;
    return p;
}
