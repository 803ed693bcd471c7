#pragma once
// The curve's points put back where the program starts them, between cases.

#include "curve/CurvePoints.h"

#include <algorithm>
#include <iterator>

inline void ResetCurvePoints()
{
    std::copy(std::begin(CurveStartPoints), std::end(CurveStartPoints), CurvePoints);
}
