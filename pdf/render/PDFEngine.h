#pragma once

namespace quillan {

// Registers every class the engine creates by name (document objects, fonts, encodings,
// colour spaces, functions, resource builders). A program calls it once before it opens a
// document; further calls do nothing.
void PDFInitializeEngine();

} // namespace quillan
