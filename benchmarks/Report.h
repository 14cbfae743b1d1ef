#pragma once

#include <ostream>
#include <vector>

#include "PreparedMemory.h"
#include "RoundRobin.h"
#include "StateLoads.h"

namespace bench
{
// The closing summary: one line per case, the memory figure and each target met or missed.
void printReport (std::ostream& out, const std::vector<CaseResult>& cases, const PreparedMemory& memory);

// The saved-state cases: each load and the save after it against the processor's own block,
// and the targets on the worst of them.
void printStateReport (std::ostream& out, const std::vector<StateResult>& states);
} // namespace bench
