// TSparseArray: the entries of a long array that were set, by rising index; all others read as 0. The
// sync model keeps its per-dot values and per-part channel slots this way, so that its memory follows the
// script's text and not the counts the script declares.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T> class TSparseArray {
public:
    TSparseArray() = default;
    TSparseArray(const TSparseArray& other) { *this = other; }
    TSparseArray& operator=(const TSparseArray& other) {
        if (this != &other) Entries = other.Entries ? std::make_unique<TEntries>(*other.Entries) : nullptr;
        return *this;
    }
    TSparseArray(TSparseArray&&) noexcept = default;
    TSparseArray& operator=(TSparseArray&&) noexcept = default;

    // 0 when the entry was never set.
    T Get(int32_t index) const {
        if (!Entries) return T();
        const auto it = Find(*Entries, index);
        return it != Entries->end() && it->Index == index ? it->Value : T();
    }
    void Set(int32_t index, T value) {
        if (!Entries) Entries = std::make_unique<TEntries>();
        const auto it = Find(*Entries, index);
        if (it != Entries->end() && it->Index == index) {
            it->Value = value;
        } else {
            Entries->insert(it, {index, value});
        }
    }
    // Forgets the entries at `length` and beyond.
    void Truncate(int32_t length) {
        if (Entries) Entries->erase(Find(*Entries, length), Entries->end());
    }
    // The first `length` entries, unset ones 0.
    std::vector<T> Dense(int32_t length) const {
        std::vector<T> out(length > 0 ? static_cast<size_t>(length) : 0, T());
        if (!Entries) return out;
        for (const TEntry& entry : *Entries) {
            if (entry.Index >= 0 && entry.Index < length) out[static_cast<size_t>(entry.Index)] = entry.Value;
        }
        return out;
    }

private:
    struct TEntry {
        int32_t Index;
        T Value;
    };
    using TEntries = std::vector<TEntry>;
    template <typename List> static auto Find(List& entries, int32_t index) {
        return std::lower_bound(entries.begin(), entries.end(), index,
                                [](const TEntry& entry, int32_t key) { return entry.Index < key; });
    }

    // Allocated at the first Set: an array nothing was set in costs one pointer, which keeps a script's
    // empty dots and parts small.
    std::unique_ptr<TEntries> Entries;
};
