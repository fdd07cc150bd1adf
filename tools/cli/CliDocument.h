#pragma once

#include "CliArguments.h"

#include "pdf/document/PDFDocument.h"

#include <optional>
#include <string>
#include <vector>

namespace quillan::cli {

// Exit statuses shared by every subcommand.
constexpr int ExitUsage = 1;
constexpr int ExitCannotOpen = 2;
constexpr int ExitPassword = 3;
constexpr int ExitNoSuchPage = 4;
constexpr int ExitNotFound = 5;
constexpr int ExitNoExtraction = 6;

// "1.0" … "1.7".
const char* CliVersionText(TPDFVersion version);

// The option every subcommand that opens an encrypted document offers.
TCliOption CliPasswordOption();

// Opens FILE with the --password of the arguments; on failure prints why and gives the exit
// status.
std::optional<int> OpenCliDocument(TPDFDocument& document, const TCliArguments& arguments);

// Prints the sentence and gives ExitNoSuchPage when the 1-based page is beyond the document.
std::optional<int> CheckCliPage(const TPDFDocument& document, int page);

// Page text needs the document's permission to extract its content; prints why not.
bool CheckCliExtraction(const TPDFDocument& document);

// A page range as "1-5,8", "3-" (to the end), "-4" or "all" (spaces ignored): the 1-based
// pages in order, each once. Raises ECliUsageError for a malformed range; of pages beyond
// count only the first is kept, for the caller to report.
std::vector<int> ParseCliPageRange(const std::string& text, int count);

// Writes the bytes to the file, or to standard output for "-"; false (with the reason on
// standard error) when that fails.
bool WriteCliOutput(const std::string& fileName, const std::string& data);

} // namespace quillan::cli
