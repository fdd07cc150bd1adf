// Replays the inputs that once crashed, hung or overran a fuzz target, through the target's
// own entry point: tests/fuzz-regressions/<target>/<input>.

#include "fuzz/PDFFuzzEntryPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quillan {
namespace {

// One stored input; Target is the name of the folder that holds it and selects the entry point.
struct TRegressionInput {
    std::string Target;
    std::filesystem::path Path;
};

std::vector<TRegressionInput> RegressionInputs()
{
    std::vector<TRegressionInput> inputs;
    // The iterator throws if this folder is missing, and it does so while the tests are being
    // registered, before the first one runs.
    const std::filesystem::path root = QUILLAN_FUZZ_REGRESSIONS_DIR;
    for (const auto& folder : std::filesystem::directory_iterator(root)) {
        if (!folder.is_directory())
            continue;
        for (const auto& file : std::filesystem::directory_iterator(folder.path()))
            if (file.is_regular_file() && file.path().filename() != "README.md")
                inputs.push_back({folder.path().filename().string(), file.path()});
    }
    // Directory iteration has no defined order; sorting by path keeps the tests in the same order
    // on every run.
    std::sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) { return a.Path < b.Path; });
    return inputs;
}

class PDFFuzzRegressionTest : public testing::TestWithParam<TRegressionInput> {};

TEST_P(PDFFuzzRegressionTest, ReplaysThroughItsEntryPoint)
{
    const TRegressionInput& input = GetParam();
    const TPDFFuzzEntryPoint* entry = PDFFindFuzzEntryPoint(input.Target);
    ASSERT_NE(entry, nullptr) << "no fuzz target named " << input.Target;
    std::ifstream file(input.Path, std::ios::binary);
    ASSERT_TRUE(file) << input.Path;
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The sanitizers watch the run: a fault reappearing ends the test program.
    entry->Run(data);
}

// GoogleTest accepts only letters, digits and underscores here and needs unique names. Target jpx
// with crash-1.bin gives jpx_crash_1, so two inputs of one target must differ in more than
// extension or punctuation.
std::string InputName(const testing::TestParamInfo<TRegressionInput>& info)
{
    std::string name = info.param.Target + "_" + info.param.Path.stem().string();
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, PDFFuzzRegressionTest, testing::ValuesIn(RegressionInputs()), InputName);
// Without stored inputs the suite has no instances, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PDFFuzzRegressionTest);

} // namespace
} // namespace quillan
