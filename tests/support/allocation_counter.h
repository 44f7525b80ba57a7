#pragma once

namespace quellix {

/// Allocations made through `operator new` so far in this program. A program that links `allocation_counter` has its
/// `operator new` replaced by a counting one, so that a test can see a stretch of code allocate nothing:
///
///     const long before = allocationCount();
///     frame();
///     EXPECT_EQ(allocationCount() - before, 0);
long allocationCount();

}  // namespace quellix
