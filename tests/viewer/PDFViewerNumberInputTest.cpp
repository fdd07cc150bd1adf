/*
 * Checks how typed page numbers and zoom factors are read: numbers out of range go to the nearest
 * limit, and text that is not a number gives no value.
 */
#include "viewer/PDFViewerNumberInput.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

TEST(PDFViewerNumberInput, PageNumbersSelectTheNearestPageAndNonNumbersAreRefused)
{
    // With 117 pages, 0 and -4 give the first page and 118 the last, as does a number too long for
    // an int. A trailing "/ 117" is accepted, but "1 2" is not.
    struct TCase {
        const char* Text;
        std::optional<int> Index;
    };
    // A document of 117 pages; the result is 0-based.
    for (const TCase& c : {TCase{"12", 11}, TCase{"  12 ", 11}, TCase{"12 / 117", 11}, TCase{"1", 0}, TCase{"117", 116},
                           TCase{"0", 0}, TCase{"-4", 0}, TCase{"118", 116}, TCase{"99999999999999999999", 116},
                           TCase{"+3", 2}, TCase{"", std::nullopt}, TCase{"  ", std::nullopt}, TCase{"abc", std::nullopt},
                           TCase{"1.5", std::nullopt}, TCase{"12a", std::nullopt}, TCase{"-", std::nullopt},
                           TCase{"/ 117", std::nullopt}, TCase{"1 2", std::nullopt}})
        EXPECT_EQ(PDFParsePageNumber(c.Text, 117), c.Index) << c.Text;
    // Without pages there is no nearest one, so even a valid number gives nothing.
    EXPECT_EQ(PDFParsePageNumber("1", 0), std::nullopt);
}

TEST(PDFViewerNumberInput, ZoomFactorsAreClampedAndTakeAnOptionalPercentSign)
{
    struct TCase {
        const char* Text;
        std::optional<int> Zoom;
    };
    // The limits are 10 and 500, so 5 is raised and 9000 lowered. One percent sign may follow, not
    // two.
    for (const TCase& c : {TCase{"100 %", 100}, TCase{"150%", 150}, TCase{" 75 ", 75}, TCase{"5", 10}, TCase{"9000", 500},
                           TCase{"%", std::nullopt}, TCase{"big", std::nullopt}, TCase{"100 %%", std::nullopt}})
        EXPECT_EQ(PDFParseZoomFactor(c.Text, 10, 500), c.Zoom) << c.Text;
}

} // namespace
} // namespace quillan
