#pragma once

#include "PDFTestFile.h"

#include <string>

namespace quillan::test {

// A one-page form with a field of every kind, written with a classic cross-reference table
// or a cross-reference stream:
//   name (text, twice: two fields share the name), notes (multi-line), code (comb, MaxLen 5),
//   secret (password), person.first (a text field under a parent), choice (radio group with
//   the states a and b), agree (check box, state Yes), country (combo: France, Spain, and de
//   shown as Germany), city (editable combo), colours (list with multiple selection: red,
//   green, blue), fixed (read-only text holding "locked").
std::string MakeFormFile(bool crossReferenceStream = false);

} // namespace quillan::test
