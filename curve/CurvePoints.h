#pragma once
// The curve's points, in the panel's client pixels: one table for the whole program, laid out X, Y, X, Y
// as the closed-curve drawing call takes it.

#include "platform/Types.h"

constexpr int CurvePointCount = 4;

// A square standing on one corner, centred on (150, 150), taken clockwise from the top.
constexpr TPoint CurveStartPoints[CurvePointCount] = {{150, 50}, {250, 150}, {150, 250}, {50, 150}};

extern TPoint CurvePoints[CurvePointCount];
