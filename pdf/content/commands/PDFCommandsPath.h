#pragma once

#include "PDFCommand.h"

namespace quillan {

// Path construction and painting operators.

// b
class TPDFCloseFillAndStrokePathUsingNonzeroWindingNumberRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "b";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// b*
class TPDFCloseFillAndStrokePathUsingEvenOddRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "b*";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// B
class TPDFFillAndStrokePathUsingNonzeroWindingNumberRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "B";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// B*
class TPDFFillAndStrokePathUsingEvenOddRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "B*";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// f
class TPDFFillPathUsingNonzeroWindingNumberRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "f";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// F: the older spelling of f, still written by some producers.
class TPDFFillPathUsingNonzeroWindingNumberRuleObsoleteCommand : public TPDFFillPathUsingNonzeroWindingNumberRuleCommand {
public:
    static constexpr std::string_view ClassName = "F";
    std::string_view GetName() const override { return ClassName; }
};

// f*
class TPDFFillPathUsingEvenOddRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "f*";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// S
class TPDFStrokePathCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "S";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// s
class TPDFCloseAndStrokePathCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "s";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// n
class TPDFEndPathWithoutFillingAndStrokingCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "n";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// h
class TPDFClosePathCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "h";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// W
class TPDFModifyClippingPathUsingNonzeroWindingNumberRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "W";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// W*
class TPDFModifyClippingPathUsingEvenOddRuleCommand : public TPDFCustomCommand {
public:
    static constexpr std::string_view ClassName = "W*";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// m x y
class TPDFBeginPathCommand : public TPDFCustomRealsCommand<2> {
public:
    static constexpr std::string_view ClassName = "m";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// l x y
class TPDFAppendLineSegmentCommand : public TPDFCustomRealsCommand<2> {
public:
    static constexpr std::string_view ClassName = "l";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// c x1 y1 x2 y2 x3 y3
class TPDFAppendBezierCurveCommand : public TPDFCustomRealsCommand<6> {
public:
    static constexpr std::string_view ClassName = "c";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// v x2 y2 x3 y3: the first control point is the current point.
class TPDFAppendBezierCurveWithPreviousControlPointCommand : public TPDFCustomRealsCommand<4> {
public:
    static constexpr std::string_view ClassName = "v";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// y x1 y1 x3 y3: the second control point is the end point.
class TPDFAppendBezierCurveWithNextControlPointCommand : public TPDFCustomRealsCommand<4> {
public:
    static constexpr std::string_view ClassName = "y";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

// re x y width height
class TPDFAppendRectangleCommand : public TPDFCustomRealsCommand<4> {
public:
    static constexpr std::string_view ClassName = "re";
    std::string_view GetName() const override { return ClassName; }
    void Execute(IPDFCommandInterpreter& interpreter) override;
};

} // namespace quillan
