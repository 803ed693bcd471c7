#pragma once
// Inside the layer only: where a stroke can change pixels, as the band along the pieces it draws. A
// stroke's pixels lie within half its pen of those pieces, and further out only at a corner, where a
// miter can stick out; so a changed stroke repaints its band where its pieces changed, never its box.

#include "platform/drawing/DamageSpans.h"
#include "platform/drawing/DrawingCall.h"

// Every pixel where the two strokes, drawn at the same place in two paints, can leave different pixels.
void AddStrokeChange(TDamageSpans& Damage, const TDrawingCall& Now, const TDrawingCall& Then);

// Every pixel the stroke can change.
void AddStrokeBand(TDamageSpans& Damage, const TDrawingCall& Stroke);

// Whether AddStrokeChange brings in both strokes' whole bands: they differ in every segment, or more.
bool ChangesWholly(const TDrawingCall& Now, const TDrawingCall& Then);
