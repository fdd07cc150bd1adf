/*
 * Runs the registration functions for document, font and content classes once per process, in a
 * fixed order, so that those classes can be created by name. All the work sits in one guarded
 * block, and later calls return without repeating it.
 */
#include "PDFEngine.h"

#include "pdf/content/colorspaces/PDFColorSpace.h"
#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/content/interpreter/PDFFormXObject.h"
#include "pdf/content/interpreter/PDFGraphicsState.h"
#include "pdf/content/shadings/PDFPattern.h"
#include "pdf/content/functions/PDFPredefinedFunctions.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/document/PDFResources.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontEncoding.h"
#include "pdf/fonts/PDFFontRegistrators.h"
#include "pdf/forms/PDFDrawnAnnotation.h"

#include <mutex>

namespace quillan {

void PDFInitializeEngine()
{
    static std::once_flag once;
    // Threads that arrive during the first run wait until it ends. If a step throws, the flag
    // stays unset and the next call starts again from the first step.
    std::call_once(once, [] {
        PDFRegisterCatalogClasses();
        PDFRegisterPagesClasses();
        PDFRegisterPageClasses();
        PDFRegisterResourcesClasses();

        PDFRegisterEncodingClasses();
        PDFRegisterFontClasses();

        PDFRegisterColorSpaceClasses();
        PDFRegisterPredefinedFunctionClasses();
        PDFRegisterGraphicsStateClasses();
        PDFRegisterFormXObjectClasses();
        PDFRegisterImageClasses();
        PDFRegisterShadingClasses();
        PDFRegisterPatternClasses();

        // Annotations that draw (after the catalog's plain ones).
        PDFRegisterDrawnAnnotationClasses();

        PDFRemoveAbandonedFontFolders();
    });
}

} // namespace quillan
