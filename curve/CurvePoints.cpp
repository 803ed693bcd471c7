/*
 * Starts the program's one changeable point table as a copy of the constant square.
 */
#include "curve/CurvePoints.h"

TPoint CurvePoints[CurvePointCount] = {CurveStartPoints[0], CurveStartPoints[1], CurveStartPoints[2],
                                       CurveStartPoints[3]};
