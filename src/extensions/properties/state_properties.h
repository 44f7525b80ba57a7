#pragma once

#include <functional>
#include <string>
#include <vector>

#include "extensions/properties/property.h"

namespace quellix {

/// One row of per-state properties: "State" + state name + suffix, once for each control state.
struct StateFamily {
    std::string suffix;
    std::string defaultText;
    int32_t showType;
    std::function<PropertyAccess(int state)> access;
};

/// The families of every state, in the order stored layouts and editors know: Normal's all, Disabled's four text
/// families, Selected's others, Highlighted's all, Selected's four, Disabled's others. The first four families are
/// the title text, font, colour and size.
inline std::vector<PropertyDeclaration> declareStateFamilies(const std::vector<StateFamily>& families) {
    struct Run {
        const char* state;
        int value;
        size_t from;
        size_t to;
    };
    const size_t all = families.size();
    const size_t titles = 4;
    const Run runs[] = {{"Normal", 1, 0, all},      {"Disabled", 4, 0, titles}, {"Selected", 8, titles, all},
                        {"Highlighted", 2, 0, all}, {"Selected", 8, 0, titles}, {"Disabled", 4, titles, all}};
    std::vector<PropertyDeclaration> declarations;
    for (const Run& run : runs) {
        for (size_t at = run.from; at < run.to; ++at) {
            const StateFamily& family = families[at];
            declarations.push_back({std::string("State") + run.state + family.suffix, family.defaultText,
                                    family.showType, family.access(run.value)});
        }
    }
    return declarations;
}

}  // namespace quellix
