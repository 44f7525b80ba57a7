#pragma once

#include <cstdint>
#include <span>

namespace quellix {

/// The memory monitor keeps no figures: it reports 0 bytes and an empty text. Each function returns 0.
namespace memmonitor {

int GetMemUse(int32_t* bytes);
int GetMemAlloc(int32_t* bytes);
int PrintDyMemInfo(std::span<char> report);

}  // namespace memmonitor

/// Appends the monitor's report to "a/1.txt", then "a/2.txt" and so on; at most once in five seconds.
void PrintMempoolInfo();

}  // namespace quellix
