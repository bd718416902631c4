#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/truetype/GlyphFinishing.h"
#include "player/text/fontengine/scaler/truetype/ScalerKey.h"

namespace fontengine {

// The scaler calls of the TrueType engine, in the order a client makes them.
// Each reports through the error word with the scaler's own codes; the client
// supplies the areas whose sizes the scaler reports.
uint32_t scalerKeySize();
void scalerOpenFont(int32_t* error, ScalerInput* input, ScalerOutput* output);
void scalerNewTransformation(int32_t* error, ScalerInput* input, ScalerOutput* output);
void scalerNewGlyph(int32_t* error, ScalerInput* input, ScalerOutput* output);
// Loads, hints (when gridFit and hinting works at this size) and finishes
// the glyph into the request's sink. Returns what it latches: 0, -19 or
// -20 from the finishing, or a scaler or interpreter code.
int32_t scalerFitGlyph(int32_t* error, ScalerInput* input, ScalerOutput* output, bool gridFit,
                       const FinishRequest& request);

} // namespace fontengine
