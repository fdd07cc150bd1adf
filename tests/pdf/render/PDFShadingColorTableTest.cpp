/*
 * Checks that a shading's colour table answers with the colour of the nearest of its evenly spaced
 * steps and works a step out only when it is first asked for. The shading's function is a grey
 * ramp that logs its inputs, so the tests can read both the packed colour At returns and the
 * number of evaluations behind it.
 */
#include "pdf/content/functions/PDFFunction.h"
#include "pdf/content/shadings/PDFShading.h"
#include "pdf/render/PDFShadingColorTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillan {
namespace {

// A grey ramp t -> (t, t, t) that remembers the inputs it was asked for.
class TCountingFunction final : public TPDFCustomFunction {
public:
    std::vector<double> PerformTransformation(const std::vector<double>& arguments) override
    {
        Inputs.push_back(arguments.at(0));
        return {arguments.at(0), arguments.at(0), arguments.at(0)};
    }
    // Passes through PerformTransformation, so an evaluation is logged whichever of the two is
    // called.
    std::vector<double> CreateTransformedComponents(const std::vector<double>& arguments) override
    {
        return PerformTransformation(arguments);
    }
    std::vector<double> Inputs;
};

struct TRamp {
    TPDFPtr<TCountingFunction> Function = MakePDF<TCountingFunction>();
    TPDFPtr<TPDFAxialShading> Shading = MakePDF<TPDFAxialShading>();
    TRamp() { Shading->FFunctions.push_back(Function); }
};

// t must lie in 0…1, or the level spills into the neighbouring channels; 0.2 gives level 51, so
// 0xFF333333.
std::uint32_t Grey(double t)
{
    const auto level = static_cast<std::uint32_t>(std::nearbyint(t * 255));
    return 0xFF000000u | level << 16 | level << 8 | level;
}

TEST(ShadingColorTable, GivesTheColourOfTheNearestStepAndEvaluatesOnlyTheStepsAskedFor)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double S;
        double StepT; // the input of the step that answers, over t in 0.2…0.6
    } cases[] = {
        {0, 0.2},           {1, 0.6},    {-3, 0.2}, {7, 0.6}, {nan, 0.2},
        {0.5, 0.2 + 0.4 * 512 / 1023.0}, // 0.5 · 1023 = 511.5 goes up
        {0.25, 0.2 + 0.4 * 256 / 1023.0},
    };
    TRamp ramp;
    const TPDFShadingColorTable table(*ramp.Shading, 0.2, 0.6);
    for (const auto& testCase : cases)
        EXPECT_EQ(table.At(testCase.S), Grey(testCase.StepT)) << "s = " << testCase.S;
    // Steps 0, 1023, 512 and 256, each worked out once however often it was asked for.
    EXPECT_EQ(ramp.Function->Inputs.size(), 4u);
    for (const auto& testCase : cases)
        table.At(testCase.S);
    EXPECT_EQ(ramp.Function->Inputs.size(), 4u);
}

TEST(ShadingColorTable, AnswersAlikeInWhateverOrderItIsAsked)
{
    // Separate ramps keep separate logs, and neither table can profit from steps the other worked
    // out.
    TRamp forward, backward;
    const TPDFShadingColorTable first(*forward.Shading, 1, 0), second(*backward.Shading, 1, 0);
    std::vector<std::uint32_t> upwards, downwards(TPDFShadingColorTable::Size);
    for (int i = 0; i < TPDFShadingColorTable::Size; ++i)
        upwards.push_back(first.At(i / double(TPDFShadingColorTable::Size - 1)));
    for (int i = TPDFShadingColorTable::Size - 1; i >= 0; --i)
        downwards[size_t(i)] = second.At(i / double(TPDFShadingColorTable::Size - 1));
    EXPECT_EQ(upwards, downwards);
    // t runs from 1 down to 0 here, so s = 0 is white and s = 1 black.
    EXPECT_EQ(upwards.front(), Grey(1));
    EXPECT_EQ(upwards.back(), Grey(0));
    // A count equal to Size shows that no two of the s values fell on the same step.
    EXPECT_EQ(forward.Function->Inputs.size(), size_t(TPDFShadingColorTable::Size));
}

} // namespace
} // namespace quillan
