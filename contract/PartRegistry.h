// The part registry: upper-cased part key -> part object, in registration order.
#pragma once

#include "contract/DemoClass.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TPartRegistry {
public:
    // Adds the part under the key, upper-cased; the registry owns it.
    void Add(const std::string& key, std::unique_ptr<TDemoPartClass> part);
    // Index of the first entry whose key matches ignoring case, or -1.
    int IndexOf(const std::string& name) const;
    TDemoPartClass* Find(const std::string& name) const;
    int Count() const { return static_cast<int>(Entries.size()); }
    const std::string& GetKey(int index) const { return Entries[static_cast<size_t>(index)].first; }
    TDemoPartClass* GetPart(int index) const { return Entries[static_cast<size_t>(index)].second.get(); }
    // Exchanges the part at `index` with the one at `otherIndex` of `other`; the keys stay.
    void SwapPart(int index, TPartRegistry& other, int otherIndex) {
        Entries[static_cast<size_t>(index)].second.swap(
            other.Entries[static_cast<size_t>(otherIndex)].second);
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TDemoPartClass>>> Entries;
};

// Upper-cases ASCII letters only, as the registry's keys are compared.
std::string UpperCase(const std::string& text);
