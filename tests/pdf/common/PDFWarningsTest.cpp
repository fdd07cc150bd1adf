/*
 * Checks which exceptions the two wrappers swallow: PDFAbsorbError logs a document fault and goes
 * on with a fallback, while PDFProbe turns it into an empty answer. Warnings land in the log of
 * the open TPDFWarningScope.
 */
#include "pdf/common/PDFWarnings.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace quillan {
namespace {

TEST(AbsorbError, ADocumentFaultIsLoggedAndTheFallbackStands)
{
    TPDFWarningLog log;
    TPDFWarningScope scope(&log);
    const int value = PDFAbsorbError("bookmark", []() -> int { throw EPDFConvertError("not a number"); }, 7);
    EXPECT_EQ(value, 7);
    // A callable without a result needs no fallback. The same kind and message again raise the
    // count of the existing warning instead of adding a second one.
    PDFAbsorbError("bookmark", [] { throw EPDFConvertError("not a number"); });
    ASSERT_EQ(log.GetWarnings().size(), 1u);
    EXPECT_EQ(log.GetWarnings()[0].Kind, "bookmark");
    EXPECT_EQ(log.GetWarnings()[0].Message, "not a number");
    EXPECT_EQ(log.GetWarnings()[0].Count, 2);
    EXPECT_EQ(PDFAbsorbError("bookmark", [] { return 3; }, 7), 3);
}

TEST(AbsorbError, ErrorsThatAreNoFaultOfTheDocumentPassThrough)
{
    TPDFWarningLog log;
    TPDFWarningScope scope(&log);
    EXPECT_THROW(PDFAbsorbError("image", [] { throw std::bad_alloc(); }), std::bad_alloc);
    // A logic error points to a bug in the program, so the fallback must not hide it.
    EXPECT_THROW(PDFAbsorbError("image", []() -> int { throw std::logic_error("bug"); }, 0), std::logic_error);
    EXPECT_TRUE(log.GetWarnings().empty());
}

TEST(Probe, AFailureIsAnAnswerButRunningOutOfMemoryIsNot)
{
    TPDFWarningLog log;
    TPDFWarningScope scope(&log);
    // A callable with a result gives an optional, one without gives a plain yes or no. Here
    // std::out_of_range counts as a failed probe too, though it derives from std::logic_error.
    EXPECT_EQ(PDFProbe([] { return 5; }), std::optional(5));
    EXPECT_EQ(PDFProbe([]() -> int { throw EPDFConvertError("not a number"); }), std::nullopt);
    EXPECT_EQ(PDFProbe([]() -> int { throw std::out_of_range("cut"); }), std::nullopt);
    EXPECT_TRUE(PDFProbe([] {}));
    EXPECT_FALSE(PDFProbe([] { throw EPDFConvertError("not a number"); }));
    EXPECT_THROW(PDFProbe([] { throw std::bad_alloc(); }), std::bad_alloc);
    // Probing leaves no warning, even with a scope open.
    EXPECT_TRUE(log.GetWarnings().empty());
}

} // namespace
} // namespace quillan
