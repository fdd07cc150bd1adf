#pragma once

#include "PDFCommand.h"
#include "PDFContentOperators.h"

namespace quillan {

// Path construction and painting operators.

QUILLAN_PATH_OPERATORS(QUILLAN_DECLARE_PLAIN_OPERATOR, QUILLAN_SKIP_OPERATOR)

// F: the older spelling of f, still written by some producers.
class TPDFFillPathUsingNonzeroWindingNumberRuleObsoleteCommand : public TPDFFillPathUsingNonzeroWindingNumberRuleCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFFillPathUsingNonzeroWindingNumberRuleObsoleteCommand)
};

} // namespace quillan
