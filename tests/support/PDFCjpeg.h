#pragma once

#include <string>
#include <vector>

namespace quillan::test {

// Whether libjpeg-turbo's cjpeg is installed (tests that need it skip without it).
bool HasCjpeg();
// Runs cjpeg (no shell) on the PPM picture with the given options; the JPEG file's bytes, or
// empty when cjpeg is missing or fails.
std::string RunCjpeg(const std::string& ppm, const std::vector<std::string>& options);

} // namespace quillan::test
