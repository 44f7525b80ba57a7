#include "mutations.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

// A reader that believes a hostile count must fail here, not take the machine with it. AddressSanitizer reserves
// far more address space than a limit could allow, so under it the allocator's own limit holds instead.
#if defined(__SANITIZE_ADDRESS__)
extern "C" [[gnu::visibility("default"), gnu::used]] const char* __asan_default_options() {
    return "max_allocation_size_mb=512:allocator_may_return_null=0";
}
#endif

namespace quellix {
namespace {

constexpr size_t kQuickCuts = 256;
constexpr size_t kQuickMutations = 256;

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
const bool g_addressSpaceLimited = [] {
    const rlimit limit{size_t{4} << 30, size_t{4} << 30};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}();
#endif

/// Counts a reader may take for a length or a number of records.
constexpr std::array<uint32_t, 6> kLargeCounts = {0x7FFF'FFFF, 0xFFFF'FFFF, 0x8000'0000,
                                                  0x0001'0000, 0x00FF'FFFF, 0xFFFF'FFF0};

void mutate(Bytes& bytes, std::mt19937& random) {
    auto below = [&](size_t bound) { return bound ? std::uniform_int_distribution<size_t>(0, bound - 1)(random) : 0; };
    const size_t edits = 1 + below(3);
    for (size_t edit = 0; edit < edits; ++edit) {
        const size_t at = below(bytes.size() + 1);
        const bool inside = at < bytes.size();
        switch (below(6)) {
        case 0:
            if (inside) bytes[at] ^= std::byte{static_cast<uint8_t>(1u << below(8))};
            break;
        case 1:
            if (inside) bytes[at] = below(2) ? std::byte{0x00} : std::byte{0xFF};
            break;
        case 2: {
            const uint32_t count = kLargeCounts[below(kLargeCounts.size())];
            for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = std::byte(count >> (8 * i));
            break;
        }
        case 3: {
            Bytes run(1 + below(16));
            const std::byte fill{static_cast<uint8_t>(below(256))};
            for (std::byte& byte : run) byte = below(2) ? fill : std::byte{static_cast<uint8_t>(below(256))};
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), run.begin(), run.end());
            break;
        }
        case 4: {
            const size_t length = std::min(1 + below(16), bytes.size() - std::min(at, bytes.size()));
            bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at),
                        bytes.begin() + static_cast<ptrdiff_t>(at + length));
            break;
        }
        default:
            // A run repeated in place, as a record or a chunk appearing twice.
            if (inside) {
                const size_t length = std::min(1 + below(32), bytes.size() - at);
                const Bytes run(bytes.begin() + static_cast<ptrdiff_t>(at),
                                bytes.begin() + static_cast<ptrdiff_t>(at + length));
                bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), run.begin(), run.end());
            }
            break;
        }
    }
}

}  // namespace

MutationPlan mutationPlan() {
    const char* rounds = std::getenv("QUELLIX_MUTATION_ROUNDS");
    const long factor = rounds ? std::strtol(rounds, nullptr, 10) : 0;
    if (factor <= 0) return {kQuickCuts, kQuickMutations};
    return {SIZE_MAX, kQuickMutations * static_cast<size_t>(factor)};
}

size_t feedCutsAndMutations(std::string_view name, ByteView valid, const std::function<void(ByteView)>& feed,
                            const MutationPlan& plan) {
    // With QUELLIX_MUTATION_LAST=FILE each case is written there before it is read: after a crash, it holds the case.
    const char* last = std::getenv("QUELLIX_MUTATION_LAST");
    auto read = [&](ByteView bytes) {
        if (last)
            std::ofstream(last, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        feed(bytes);
    };
    size_t cases = 0;
    // Every prefix when they are few; otherwise the short ones, where headers are cut, and then evenly spread.
    const size_t cuts = std::min(plan.cuts, valid.size());
    for (size_t i = 0; i < cuts; ++i) {
        const size_t length = cuts == valid.size() || i < cuts / 2 ? i : i * valid.size() / cuts;
        const Bytes cut(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(length));
        read(cut);
        ++cases;
    }
    std::seed_seq seed(name.begin(), name.end());
    std::mt19937 random(seed);
    for (size_t i = 0; i < plan.mutations; ++i) {
        Bytes mutated(valid.begin(), valid.end());
        mutate(mutated, random);
        read(mutated);
        ++cases;
    }
    return cases;
}

}  // namespace quellix
