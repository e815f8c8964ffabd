// The scene node tree: the base of every engine object, and the engine's vector helpers.
#pragma once

#include <cstdint>
#include <vector>

class TStream;

class TsgTree {
public:
    // Subclasses take the tag as their own constructor argument and hand it on first, so that their
    // construction already sees it (the "tag constructor").
    explicit TsgTree(int32_t tag = 0) : Tag(tag) {}
    virtual ~TsgTree();
    TsgTree(const TsgTree&) = delete;
    TsgTree& operator=(const TsgTree&) = delete;

    // Stored nodes read and write themselves; other nodes raise the abstract-call error.
    virtual void LoadFromStream(TStream& stream, bool withHeader);
    virtual bool SaveToStream(TStream& stream, bool withHeader);

    // Applies the node, visits the children, then restores the node while AutoRestore is set.
    virtual bool Action();
    // Undoes what the node's own Action set.
    virtual bool Restore() { return true; }

    // Appends a child; the node owns it from now on.
    void Add(TsgTree* node) { Children.push_back(node); }
    int Count() const { return static_cast<int>(Children.size()); }
    // nullptr when the index is out of range.
    TsgTree* GetChild(int index) const;
    // Replaces the entry (nullptr allowed); the previous occupant is neither destroyed nor told.
    // An index out of range raises the list index error.
    void SetChild(int index, TsgTree* node);

    void SetAutoRestore(bool value) { AutoRestore = value; }
    void SetTag(int32_t value) { Tag = value; }
    bool GetAutoRestore() const { return AutoRestore; }
    int32_t GetTag() const { return Tag; }

protected:
    // Destroys every child in list order, leaving the entries empty; the destructor does the same.
    void DestroyChildren();

    int32_t Tag = 0;
    bool AutoRestore = true;

private:
    std::vector<TsgTree*> Children; // owned; empty entries allowed
};

struct TsgVector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

void VectorSet(TsgVector& v, float x, float y, float z);
void VectorSub(const TsgVector& a, const TsgVector& b, TsgVector& c);
void VectorCross(const TsgVector& a, const TsgVector& b, TsgVector& c);
// A zero-length vector normalises to (0, 0, 0) instead of dividing by zero.
void VectorNormalize(const TsgVector& v, TsgVector& r);
uint32_t* AdvancePointer(uint32_t*& p, int n);
