// The part registry.
#include "contract/PartRegistry.h"

// Keeps parts in the order they were added and finds them by a linear scan. Stored keys and wanted
// names are both upper-cased, so ASCII case does not matter, and of two equal keys the one added
// first is found.
std::string UpperCase(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

void TPartRegistry::Add(const std::string& key, std::unique_ptr<TDemoPartClass> part) {
    Entries.emplace_back(UpperCase(key), std::move(part));
}

int TPartRegistry::IndexOf(const std::string& name) const {
    const std::string wanted = UpperCase(name);
    for (size_t i = 0; i < Entries.size(); ++i) {
        if (Entries[i].first == wanted) return static_cast<int>(i);
    }
    return -1;
}

TDemoPartClass* TPartRegistry::Find(const std::string& name) const {
    int index = IndexOf(name);
    return index < 0 ? nullptr : GetPart(index);
}
