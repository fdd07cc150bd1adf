/*
 * Turns the path operators into interpreter calls. The commands hold only their operands; the path
 * itself builds up in the interpreter, so the order of execution decides the shape. Construction
 * operators append to that path and clipping operators pass a fill rule. The operators that fill
 * or stroke share one helper, steered by flags, which also ends the path.
 */
#include "PDFCommandsPath.h"

namespace quillan {

namespace {

constexpr bool NonzeroRule = true;
constexpr bool EvenOddRule = false;

// Painting ends the path whether or not it was filled or stroked.
void Paint(IPDFCommandInterpreter& interpreter, bool close, bool fill, bool nonzero, bool stroke)
{
    // Closing comes before the transform and the painting, so that the closing segment takes part
    // in both.
    if (close)
        interpreter.ClosePath();
    interpreter.TransformPaths();
    // A hidden layer's paths are ended unpainted.
    const bool shown = !interpreter.GetIsContentHidden();
    // The fill goes first, so that the stroke is painted over it and stays visible at full width.
    if (fill && shown)
        interpreter.FillPaths(nonzero);
    if (stroke && shown)
        interpreter.StrokePaths();
    // Reached for a hidden layer too; without it the segments would carry over into the next path.
    interpreter.RecreatePaths();
}

} // namespace

void TPDFCloseFillAndStrokePathUsingNonzeroWindingNumberRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    Paint(interpreter, true, true, NonzeroRule, true);
}

void TPDFCloseFillAndStrokePathUsingEvenOddRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    Paint(interpreter, true, true, EvenOddRule, true);
}

void TPDFFillAndStrokePathUsingNonzeroWindingNumberRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    Paint(interpreter, false, true, NonzeroRule, true);
}

void TPDFFillAndStrokePathUsingEvenOddRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    Paint(interpreter, false, true, EvenOddRule, true);
}

void TPDFFillPathUsingNonzeroWindingNumberRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    Paint(interpreter, false, true, NonzeroRule, false);
}

void TPDFFillPathUsingEvenOddRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    Paint(interpreter, false, true, EvenOddRule, false);
}

void TPDFStrokePathCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // With fill off the rule is never read; either constant would do.
    Paint(interpreter, false, false, NonzeroRule, true);
}

void TPDFCloseAndStrokePathCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    Paint(interpreter, true, false, NonzeroRule, true);
}

void TPDFEndPathWithoutFillingAndStrokingCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // Nothing is painted here, so the transform is skipped as well and only the path is ended.
    interpreter.RecreatePaths();
}

void TPDFClosePathCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.ClosePath();
}

void TPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.Clip(NonzeroRule);
}

void TPDFModifyClippingPathUsingEvenOddRuleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.Clip(EvenOddRule);
}

void TPDFBeginPathCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.BeginPath({FValues[0], FValues[1]});
}

void TPDFAppendLineSegmentCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.AppendPathLineSegment({FValues[0], FValues[1]});
}

void TPDFAppendBezierCurveCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    interpreter.AppendPathBezierSegment({FValues[0], FValues[1]}, {FValues[2], FValues[3]}, {FValues[4], FValues[5]});
}

void TPDFAppendBezierCurveWithPreviousControlPointCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // The operands hold just the second control point and the end point. The first control point
    // is the current point, which the interpreter knows and the command does not.
    interpreter.AppendPathBezierSegment({FValues[0], FValues[1]}, {FValues[2], FValues[3]});
}

void TPDFAppendBezierCurveWithNextControlPointCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // The end point doubles as the second control point: operands 1 2 3 4 give the control points
    // (1, 2) and (3, 4) and an end at (3, 4).
    TPointF end{FValues[2], FValues[3]};
    interpreter.AppendPathBezierSegment({FValues[0], FValues[1]}, end, end);
}

void TPDFAppendRectangleCommand::Execute(IPDFCommandInterpreter& interpreter)
{
    // The last two operands are a width and a height, not an opposite corner.
    interpreter.AppendRectangle(FValues[0], FValues[1], FValues[2], FValues[3]);
}

} // namespace quillan
