#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "foundation/io/bytes.h"

namespace quellix {

/// How hard a reader is pushed: how many prefixes of the valid example it is given (all of them when the example
/// is no longer), and how many seeded mutations of it.
struct MutationPlan {
    size_t cuts = 0;
    size_t mutations = 0;
};

/// The quick fixed set, or, with QUELLIX_MUTATION_ROUNDS=N in the environment, every cut and N times the mutations.
MutationPlan mutationPlan();

/// Gives `read` each cut of `valid` and then each mutation: one to three edits among bit flips, bytes overwritten
/// with 0x00 or 0xFF, a little-endian word overwritten with a large count, and runs inserted or deleted. The cases
/// follow from the name alone, so a failing case comes back on every run; QUELLIX_MUTATION_LAST=FILE keeps the case
/// being read in FILE. Returns the number of cases.
size_t feedCutsAndMutations(std::string_view name, ByteView valid, const std::function<void(ByteView)>& read,
                            const MutationPlan& plan);

}  // namespace quellix
