#pragma once

#include <optional>
#include <string>
#include <vector>

// The form commands of quillan-cli: `fields FILE [--json] [--password PW]` lists the form's
// fields, `fill FILE NAME=VALUE... -o OUT [--password PW]` sets their values and saves.
// Gives none when the arguments name another command.
std::optional<int> RunFormCommand(const std::vector<std::string>& arguments);

// The usage lines of the form commands.
extern const char* const FormCommandsUsage;
