#pragma once

#include <ostream>
#include <vector>

#include "PreparedMemory.h"
#include "RoundRobin.h"

namespace bench
{
// The closing summary: one line per case, the memory figure and each target met or missed.
void printReport (std::ostream& out, const std::vector<CaseResult>& cases, const PreparedMemory& memory);
} // namespace bench
