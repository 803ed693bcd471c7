#pragma once
// Inside the layer only: the pixels a stroke covers, exactly, found by drawing it as the screen gets it.
// Two strokes of one colour at the same place in two paints leave different pixels exactly where one
// covers and the other does not: a changed stroke repaints those, far fewer than its band. And a stroke
// whose pixels are known is drawn within a small clip by filling them, far faster than stroking again.

#include "platform/drawing/DamageSpans.h"
#include "platform/drawing/DrawingCall.h"

#include <span>
#include <vector>

class QPainter;

using TCoverage = std::vector<TDamageSpans::TSpan>;

// The stroke's pixels on a surface of this size, row after row from the top, each row's runs apart and
// from the left. Within holds every pixel the stroke can change, as rows' runs in the same order.
void FindCoverage(const TDrawingCall& Stroke, QSize Surface, std::span<const TDamageSpans::TSpan> Within,
                  TCoverage& Covered);

// Draws the stroke whose pixels are Covered as Draw would, where the painter is clipped and would put
// the stroke's colour on those pixels unchanged; otherwise draws nothing and says so.
bool DrawCovered(QPainter& Painter, const TDrawingCall& Stroke, const TCoverage& Covered);

// The pixels that one of the two covers and the other does not.
void AddCoverageChange(TDamageSpans& Damage, const TCoverage& A, const TCoverage& B);

// Whether the picture the strokes are found in holds none of the system's memory: it gives it back
// some hundreds of milliseconds after the last stroke was found on this thread, the application's.
bool CoverageMemoryGivenBack();
