#pragma once

#include <algorithm>
#include <limits>
#include <vector>

namespace bench
{
// The middle of the values (the mean of the two middle ones for an even count); NaN for none.
inline double median (std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();

    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}
} // namespace bench
